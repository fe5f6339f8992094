import { describe, expect, it } from 'vitest';
import { textTrees } from '../i18n';
import { ENTRY_KINDS, SUBTYPE_LABELS } from './entry';

const textAt = (tree: unknown, key: string): unknown =>
  key.split('.').reduce<unknown>((node, part) => (node && typeof node === 'object' ? (node as Record<string, unknown>)[part] : undefined), tree);

describe('the labels of the kinds of entry', () => {
  const labels = [...Object.values(ENTRY_KINDS).map((kind) => kind.label), ...Object.values(SUBTYPE_LABELS)];
  // The languages that carry the whole panel; the others fall back to English.
  it.each(['en-US', 'he-IL'])('are texts in %s, never a raw key on a card', (language) => {
    const tree = textTrees()[language];
    expect(labels.filter((key) => typeof textAt(tree, key) !== 'string')).toEqual([]);
  });
});
