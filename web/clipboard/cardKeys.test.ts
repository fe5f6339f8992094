import { describe, expect, it } from 'vitest';
import { assignCardKeys, type KeyedRow } from './cardKeys';

const rows = (...ids: string[]) => ids.map((id, i) => ({ index: i, id }));
const keyed = (...pairs: Array<[string, number]>): KeyedRow[] => pairs.map(([id, key], index) => ({ index, id, key }));

describe('assignCardKeys', () => {
  const cases: Array<{ name: string; previous: KeyedRow[]; now: { index: number; id: string }[]; keys: number[] }> = [
    { name: 'a first render makes a card per row', previous: [], now: rows('a', 'b'), keys: [100, 101] },
    { name: 'a search that replaces every row reuses every card in its place', previous: keyed(['a', 1], ['b', 2], ['c', 3]), now: rows('x', 'y', 'z'), keys: [1, 2, 3] },
    { name: 'a narrower search keeps the card of the entry that stays', previous: keyed(['a', 1], ['b', 2], ['c', 3]), now: rows('a', 'y', 'c'), keys: [1, 2, 3] },
    // The card that was at the bottom is not moved to the top: a new copy is a new card.
    { name: 'a copy on top moves the others and makes a new card', previous: keyed(['a', 1], ['b', 2], ['c', 3]), now: rows('n', 'a', 'b'), keys: [100, 1, 2] },
    { name: 'a deleted entry leaves, the next one moves up, the new last row is new', previous: keyed(['a', 1], ['b', 2], ['c', 3]), now: rows('a', 'c', 'd'), keys: [1, 3, 100] },
    { name: 'fewer results leave the rest of the cards out', previous: keyed(['a', 1], ['b', 2], ['c', 3]), now: rows('x'), keys: [1] },
    {
      name: 'a scroll keeps the entries still in view and makes cards for the new places',
      previous: keyed(['a', 1], ['b', 2], ['c', 3]),
      now: [{ index: 1, id: 'b' }, { index: 2, id: 'c' }, { index: 3, id: 'd' }],
      keys: [2, 3, 100],
    },
  ];
  it.each(cases)('$name', ({ previous, now, keys }) => {
    let next = 100;
    const got = assignCardKeys(previous, now, () => next++);
    expect(got.map((r) => r.key)).toEqual(keys);
    expect(got.map((r) => r.id)).toEqual(now.map((r) => r.id));
    expect(new Set(keys).size).toBe(keys.length);
  });
});
