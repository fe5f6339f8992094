import { describe, expect, it } from 'vitest';
import { AREA_FILES, AREAS, areaTexts } from './index';
import { findConflicts } from './texts';

describe('the area files', () => {
  it('define every key once per language', () => {
    for (const [language, areas] of Object.entries(areaTexts())) {
      expect(findConflicts(areas as Record<string, never>), language).toEqual([]);
    }
  });

  it('are all listed, and every listed area has English and Hebrew texts', () => {
    const listed = AREA_FILES.filter((file) => (AREAS as readonly string[]).includes(file.split('/')[1]));
    expect(AREA_FILES.filter((file) => !listed.includes(file))).toEqual([]);
    for (const area of AREAS) {
      expect(AREA_FILES).toContain(`en-US/${area}`);
      expect(AREA_FILES).toContain(`he-IL/${area}`);
    }
  });

  it('give Hebrew and English the same keys', () => {
    const leaves = (tree: object, prefix = ''): string[] =>
      Object.entries(tree).flatMap(([k, v]) => (typeof v === 'string' ? [prefix + k] : leaves(v, `${prefix}${k}.`)));
    const texts = areaTexts();
    for (const area of AREAS) {
      expect(leaves(texts['he-IL'][area] ?? {}).sort(), area).toEqual(leaves(texts['en-US'][area] ?? {}).sort());
    }
  });
});

describe('the Chinese texts', () => {
  it('cover the whole clipboard settings page', () => {
    const leaves = (tree: object, prefix = ''): string[] =>
      Object.entries(tree).flatMap(([k, v]) => (typeof v === 'string' ? [prefix + k] : leaves(v, `${prefix}${k}.`)));
    const page = (language: string) => {
      const trees = Object.values(areaTexts()[language] ?? {}) as { preference?: { clipboard?: object } }[];
      return trees.flatMap((tree) => leaves(tree.preference?.clipboard ?? {})).sort();
    };
    expect(page('en-US').length).toBeGreaterThan(0);
    expect(page('zh-CN')).toEqual(page('en-US'));
  });
});

describe('the Hebrew texts', () => {
  // In a right-to-left line, punctuation at the edge of a Latin word joins
  // the Hebrew around it: "(.docx)" would read "(docx.)". Such words are
  // isolated with U+2068 … U+2069.
  const bare = /[.(][A-Za-z]|[A-Za-z][.)]/;
  const isolated = /\u2068[^\u2069]*\u2069/g;
  const unisolated = (text: string) => /[\u0590-\u05FF]/.test(text) && bare.test(text.replace(isolated, ''));

  it.each([
    ['(.docx) inside Hebrew', 'העלה מסמך Word (.docx) כדי', true],
    ['.docx inside Hebrew', 'תמיכה בקבצי .docx בלבד', true],
    ['the same words isolated', 'העלה מסמך Word \u2068(.docx)\u2069 בקבצי \u2068.docx\u2069', false],
    ['a Latin word without punctuation', 'פתח כתובת URL', false],
    ['an English text', 'Upload a Word document (.docx)', false],
  ])('the check finds %s: %s', (_, text, expected) => {
    expect(unisolated(text)).toBe(expected);
  });

  it('keep Latin words with punctuation as written', () => {
    const leaves = (tree: object, prefix = ''): [string, string][] =>
      Object.entries(tree).flatMap(([k, v]) => (typeof v === 'string' ? [[prefix + k, v] as [string, string]] : leaves(v, `${prefix}${k}.`)));
    const hebrew = Object.values(areaTexts()['he-IL']).flatMap((tree) => leaves(tree ?? {}));
    expect(hebrew.filter(([, text]) => unisolated(text)).map(([key]) => key)).toEqual([]);
  });
});

describe('finding keys two areas define differently', () => {
  it.each([
    ['two texts for one key', { a: { x: { t: 'one' } }, b: { x: { t: 'two' } } }, ['x.t (a, b)']],
    ['a text where another area has a subtree', { a: { x: 'text' }, b: { x: { t: 'deeper' } } }, ['x (a, b)']],
    ['the same text twice', { a: { x: { t: 'same' } }, b: { x: { t: 'same' } } }, []],
    ['different keys under one parent', { a: { x: { t: 'one' } }, b: { x: { u: 'two' } } }, []],
  ])('%s', (_, areas, expected) => {
    expect(findConflicts(areas)).toEqual(expected);
  });
});
