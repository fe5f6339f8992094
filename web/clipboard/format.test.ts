import { describe, expect, it } from 'vitest';
import { ageText, cardText, cardTextChars, dateLocale, showsKeptSpaces, fileRowHeight, fileSizeText, iconKey, pointsToPixels } from './format';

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
  it.each([
    ['short', 10, 'short'],
    ['exactly10!', 10, 'exactly10!'],
    ['eleven char', 10, 'eleven cha'],
    // The cut would fall between the halves of 😀: the whole pair goes.
    ['123456789😀', 10, '123456789'],
    ['12345678😀x', 10, '12345678😀'],
  ])('%j cut at %d reads %j', (value, limit, shown) => expect(cardText(value, limit)).toBe(shown));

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
