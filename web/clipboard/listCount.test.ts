// The count of the rows the panel's filters match, over a real SQLite: the
// same filters as the page query, the search taken literally.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSqlDriver } from './testing/sqliteDriver';

const driver = createSqlDriver();
// While set, the count of matching rows waits for it.
let countGate: Promise<void> | null = null;
vi.mock('../platform/sql', () => ({
  load: (url: string) => driver.load(url),
  execute: (db: string, q: string, v: unknown[]) => driver.execute(db, q, v),
  select: async (db: string, q: string, v: unknown[]) => {
    if (countGate && q.startsWith('SELECT COUNT(id)')) await countGate;
    return driver.select(db, q, v);
  },
  onSetAside: async () => () => undefined,
}));
vi.mock('../platform/app', () => ({ getName: async () => 'Tervox AI Studio' }));

import { globalStore } from '../shell/stores/stores';
import { ensureHistoryIndexes, executeSql, resetHistoryDb } from './historyDb';
import { insertHistory } from './historyWrites';
import type { HistoryEntry } from './rowCheck';
import { createPanelState, getList } from './panelState';
import { countHistory } from './historyListing';

let n = 0;
const row = (value: string, extra: Partial<HistoryEntry> = {}): HistoryEntry => {
  n += 1;
  return { id: `r${n}`, type: 'text', group: 'text', value, search: value, count: value.length, favorite: false, createTime: `2025-01-01 00:${String(Math.floor(n / 60) % 60).padStart(2, '0')}:${String(n % 60).padStart(2, '0')}`, ...extra } as HistoryEntry;
};

beforeEach(async () => {
  globalStore.env.saveDataDir = '/data';
  resetHistoryDb();
  await executeSql('SELECT 1');
  await ensureHistoryIndexes();
  n = 0;
});
afterEach(() => driver.close());

describe('the count of matching rows', () => {
  it.each([
    ['no filter', {}, 4],
    ['a group', { group: 'image' }, 1],
    ['a search in the text or the note', { search: 'lease' }, 2],
    ['a search whose % is literal', { search: '100%' }, 1],
    ['favourites only', { favorite: true }, 1],
    ['a group, a search and favourites together', { group: 'text', search: 'lease', favorite: true }, 1],
  ])('with %s', async (_, filters, total) => {
    await insertHistory('history', row('Lease renewal'));
    await insertHistory('history', row('1000 copies', { note: 'about the lease', favorite: true }));
    await insertHistory('history', row('100% sure'));
    await insertHistory('history', row('a.png', { type: 'image', group: 'image', search: '' }));
    expect(await countHistory(filters)).toBe(total);
  });

  it('is kept and logged as a large history above 500 rows', async () => {
    const debug = vi.spyOn(console, 'debug').mockImplementation(() => {});
    for (let i = 0; i < 501; i++) await insertHistory('history', row(`copy ${i}`));
    const state = createPanelState();
    await getList(state);
    expect(state.totalItems).toBe(501);
    expect(state.list).toHaveLength(50);
    expect(debug.mock.calls.flat().join('\n')).toContain('Large clipboard history detected (501 items). Using optimized rendering.');
  });

  it('does not hold back the page of a search', async () => {
    await insertHistory('history', row('Lease renewal'));
    await insertHistory('history', row('Other'));
    let open = () => {};
    countGate = new Promise((r) => (open = r));
    try {
      const state = createPanelState();
      state.search = 'lease';
      const loading = getList(state);
      await vi.waitFor(() => expect(state.list.map((e) => e.value)).toEqual(['Lease renewal']));
      expect(state.totalItems).toBe(0);
      open();
      await loading;
      expect(state.totalItems).toBe(1);
    } finally {
      countGate = null;
    }
  });

});
