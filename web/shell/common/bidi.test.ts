import { describe, expect, it } from 'vitest';
import { latinRuns } from './bidi';

describe('Latin runs in a right-to-left text', () => {
  const marked = (text: string) => latinRuns(text).map((s) => (s.latin ? `[${s.text}]` : s.text)).join('');
  it.each([
    ['an extension', 'תמיכה בקבצי .docx בלבד', 'תמיכה בקבצי [.docx] בלבד'],
    ['an extension in brackets', 'העלה את הגרסה המקורית של המסמך (.docx)', 'העלה את הגרסה המקורית של המסמך [(.docx)]'],
    ['a word and an extension', 'העלה מסמך Word (.docx) כדי להתחיל ביצירת תוכן משפטי.', 'העלה מסמך [Word (.docx)] כדי להתחיל ביצירת תוכן משפטי.'],
    ['words joined by a symbol, in brackets', 'סקירת ממשל תאגידי מורחבת (Delaware & SEC)', 'סקירת ממשל תאגידי מורחבת [(Delaware & SEC)]'],
    ['a file name', 'חוזה שכירות.docx', 'חוזה שכירות[.docx]'],
    ['a Latin file name', 'Product_Features.docx', 'Product_Features.docx'],
    ['a word after a Hebrew prefix', 'חילצתי הנחיות מתשובת ה-API', 'חילצתי הנחיות מתשובת ה-[API]'],
    ['a word before the full stop', 'הכנס את מסמך ה-Word.', 'הכנס את מסמך ה-[Word].'],
    ['an opening bracket without its partner', '(SEC ו-Nasdaq)', '([SEC] ו-[Nasdaq])'],
    ['an English text, left whole', 'Upload a Word document (.docx)', 'Upload a Word document (.docx)'],
    ['a Hebrew text without Latin', 'רק קבצים נתמכים', 'רק קבצים נתמכים'],
  ])('%s: %s', (_, text, expected) => {
    expect(marked(text)).toBe(expected);
  });

  it('keeps every character in its place', () => {
    const text = 'סקירה (Delaware & SEC) של Word (.docx) ו-API.';
    expect(latinRuns(text).map((s) => s.text).join('')).toBe(text);
  });
});
