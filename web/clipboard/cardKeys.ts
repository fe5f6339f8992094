// Which card element shows which entry of the rows in view.

export interface KeyedRow {
  index: number;
  id: string;
  key: number;
}

/**
 * Keys for the rows in view. An entry still in view keeps its card, also when
 * it moved; a new entry takes the card of the entry that left its place, so a
 * search's results update the cards in place instead of mounting new ones. A
 * place no entry left (a new copy on top, a scroll) gets a new card.
 */
export function assignCardKeys(
  previous: readonly KeyedRow[],
  rows: readonly { index: number; id: string }[],
  newKey: () => number,
): KeyedRow[] {
  const shown = new Set(rows.map((r) => r.id));
  const kept = new Map<string, number>();
  const left = new Map<number, number>();
  for (const p of previous) {
    if (shown.has(p.id)) kept.set(p.id, p.key);
    else left.set(p.index, p.key);
  }
  return rows.map(({ index, id }) => ({ index, id, key: kept.get(id) ?? left.get(index) ?? newKey() }));
}
