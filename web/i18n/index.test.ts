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
