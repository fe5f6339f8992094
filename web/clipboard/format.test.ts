import { afterEach, describe, expect, it, vi } from 'vitest';
import { ageText, cardText, cardTextChars, dateLocale, groupedNumber, keptSizes, shownText, showsKeptSpaces, fileRowHeight, fileSizeText, iconKey, pointsToPixels } from './format';

describe('file sizes', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536, '1.5 KB'],
    [150000, '146.48 KB'],
    [1048575, '1 MB'],
  ])('%d bytes read %s', (bytes, text) => expect(fileSizeText(bytes)).toBe(text));
});

describe('ages', () => {
  const now = new Date(2025, 0, 10, 12, 0, 0);
  it.each([
    ['en-US', '2025-01-10 11:55:00', '5 minutes ago'],
    ['en-US', '2025-01-08 12:00:00', '2 days ago'],
    ['he-IL', '2025-01-08 12:00:00', 'לפני יומיים'],
    ['zh-CN', '2025-01-10 11:59:58', '几秒前'],
  ])('%s words %s as %s', (lang, time, text) => expect(ageText(time, lang, now)).toBe(text));

  it('falls back to English for an unknown language', () => expect(dateLocale('fr-FR')).toBe('en'));

  afterEach(() => vi.useRealTimers());
  it('ages by the clock of the moment the card renders', () => {
    vi.useFakeTimers();
    const at = (time: string) => vi.setSystemTime(new Date(time.replace(' ', 'T')));
    at('2025-01-10 12:00:10');
    expect(ageText('2025-01-10 12:00:00', 'en-US')).toBe('a few seconds ago');
    at('2025-01-10 12:03:00');
    expect(ageText('2025-01-10 12:00:00', 'en-US')).toBe('3 minutes ago');
    // A clock set back is followed too.
    at('2025-01-10 12:00:20');
    expect(ageText('2025-01-10 12:00:00', 'en-US')).toBe('a few seconds ago');
  });
});

describe('rich text styles', () => {
  it.each([
    ['font-size:12pt;', 'font-size:12px;'],
    ['font-size:10.5pt', 'font-size:10.5px'],
    ['margin:2em;width:3in', 'margin:2em;width:3in'],
  ])('%s becomes %s', (from, to) => expect(pointsToPixels(from)).toBe(to));
});

it.each([
  [1, 100],
  [2, 50],
  [5, 100 / 3],
])('a files entry of %d paths gives rows of %d%%', (n, h) => expect(fileRowHeight(n)).toBeCloseTo(h));

it.each([
  [{ fullName: 'Tool.exe', name: 'Tool', extname: 'exe', isDir: false }, 'windows', 'Tool.exe'],
  [{ fullName: 'Tool.exe', name: 'Tool', extname: 'exe', isDir: false }, 'linux', 'exe'],
  [{ fullName: 'docs', name: 'docs', extname: '', isDir: true }, 'windows', '__MORVANE_DIRECTORY__'],
  [{ fullName: 'Makefile', name: 'Makefile', extname: '', isDir: false }, 'windows', 'Makefile'],
])('icon key of %j on %s is %s', (info, platform, key) => expect(iconKey(info, platform)).toBe(key));

describe('card text', () => {
  const pointed = 'בְּרֵאשִׁ֖ית'; // 6 letters in 12 units: niqqud and a cantillation mark
  const family = '👨‍👩‍👧‍👦'; // one drawn character of 11 units
  it.each([
    ['short', 10, 'short', false],
    ['exactly10!', 10, 'exactly10!', false],
    ['eleven char', 10, 'eleven cha', true],
    // The cut would fall between the halves of 😀: the whole pair goes.
    ['123456789😀x', 10, '123456789😀', true],
    ['12345678😀x', 10, '12345678😀x', false],
    // Marks are drawn with their letter and counted with it.
    [pointed.repeat(3), 12, pointed.repeat(2), true],
    [pointed.repeat(2), 12, pointed.repeat(2), false],
    [`${pointed}x`, 6, pointed, true],
    // A joined emoji sequence, a skin tone, a keycap and a flag are one character each.
    [family.repeat(4), 3, family.repeat(3), true],
    ['👍🏽👍🏽👍🏽', 2, '👍🏽👍🏽', true],
    ['1️⃣2️⃣3️⃣', 2, '1️⃣2️⃣', true],
    ['🇮🇱🇫🇷🇩🇪', 2, '🇮🇱🇫🇷', true],
    ['e\u0301e\u0301e\u0301', 2, 'e\u0301e\u0301', true],
    // Line breaks take room like any character.
    ['a\n\n\nb', 4, 'a\n\n\n', true],
  ])('%j cut at %d reads %j, cut: %s', (value, limit, text, cut) => expect(cardText(value, limit)).toEqual({ text, cut }));

  // The card's own ellipsis shows whenever the text goes on, also where its start falls short of the lines.
  it.each([
    ['whole', 'short text', 100, false, 'short text'],
    ['cut by the card', 'abcdef', 3, false, 'abc\u2026'],
    ['only its start listed', 'abcdef', 100, true, 'abcdef\u2026'],
    ['paragraphs', '\n\nFirst\n\n  \nSecond\r\n\r\nThird', 100, false, 'First\nSecond\r\nThird'],
    ['of marks, cut by drawn characters', `${'ש\u05c1\u05b8\u0596'.repeat(5)}`, 2, false, `${'ש\u05c1\u05b8\u0596'.repeat(2)}\u2026`],
  ])('a %s text shows %j', (_name, value, limit, partial, shown) => expect(shownText(value, limit, partial)).toBe(shown));

  it.each([
    [62914560, 'en-US', '62,914,560'],
    [62914560, 'he-IL', '62,914,560'],
    [999, 'he-IL', '999'],
    [1234, 'xx-not-a-tag!', '1,234'],
  ])('%d reads %s in %s', (n, language, text) => expect(groupedNumber(n, language)).toBe(text));

  const ltr = (size: string) => `\u2066${size}\u2069`;
  it.each([
    [50266112, 62914560, { kept: ltr('47.94 MB'), whole: ltr('60 MB') }],
    [null, 62914560, { kept: ltr('0 B'), whole: ltr('60 MB') }],
    [2048, 1024, { kept: ltr('1 KB'), whole: ltr('1 KB') }],
  ])('a cut text keeping %s of %d tells %j', (kept, whole, sizes) => expect(keptSizes(kept, whole)).toEqual(sizes));

  it.each([
    [296, 4, 4 * 99],
    [1900, 4, 2536],
    [10000, 4, 10000],
    [0, 4, 10000],
    [Number.NaN, 4, 10000],
  ])('a box %d px wide with %d lines lays out %d characters', (width, lines, chars) => expect(cardTextChars(width, lines)).toBe(chars));
});

describe('spaces of a card text', () => {
  it.each([
    ['one line of words', false],
    ['lines\nof words\n\nand a blank one', false],
    ['a space at the end \nof a line', false],
    ['two  spaces', true],
    [' a leading space', true],
    ['an indented\n  line', true],
    ['a\ttab', true],
    ['windows\r\nline ends', true],
  ])('%j shows kept spaces: %s', (text, kept) => expect(showsKeptSpaces(text)).toBe(kept));
});
