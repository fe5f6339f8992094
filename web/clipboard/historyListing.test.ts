// The list's page query.
// Over a real SQLite (testing/historyFakes).
import { describe, expect, it, vi } from 'vitest';

vi.mock('../platform/sql', async () => (await import('./testing/historyFakes')).platform.sql);
vi.mock('../platform/fsInfo', async () => (await import('./testing/historyFakes')).platform.fsInfo);
vi.mock('../platform/log', async () => (await import('./testing/historyFakes')).platform.log);
vi.mock('../platform/fs', async () => (await import('./testing/historyFakes')).platform.fs);
vi.mock('../platform/app', async () => (await import('./testing/historyFakes')).platform.app);
vi.mock('../platform/path', async () => (await import('./testing/historyFakes')).platform.path);

import { fake } from './testing/historyFakes';
import { seed, useHistoryFixture } from './testing/historyFixture';
import { buildSelectHistory, selectHistory } from './historyListing';

useHistoryFixture();

describe('selectHistory', () => {
  // Text rows come with the start of their texts only, one character more than is kept.
  const start = (column: string) =>
    `CASE WHEN type IN ('text', 'rtf', 'html') THEN substr(${column}, 1, CASE type WHEN 'text' THEN 10001 ELSE 65537 END) ELSE ${column} END AS ${column}`;
  const LISTED = `SELECT id, type, [group], ${start('value')}, ${start('search')}, count, width, height, favorite, createTime, note, subtype, CASE WHEN subtype = 'cut' THEN length(search) END AS kept`;
  it.each([
    [{}, `${LISTED} FROM history INDEXED BY idx_history_createTime ORDER BY createTime DESC, rowid DESC`, []],
    [{ limit: 50, offset: 0 }, `${LISTED} FROM history INDEXED BY idx_history_createTime ORDER BY createTime DESC, rowid DESC LIMIT ?`, [50]],
    [
      { group: 'image', favorite: true, limit: 50, offset: 10 },
      `${LISTED} FROM history INDEXED BY idx_history_createTime WHERE [group] = ? AND favorite = ? ORDER BY createTime DESC, rowid DESC LIMIT ? OFFSET ?`,
      ['image', 1, 50, 10],
    ],
    [
      { search: 'a', note: null },
      `${LISTED} FROM history INDEXED BY idx_history_createTime WHERE rowid IN (SELECT doc FROM history_fts_terms WHERE term >= ? AND term < ? UNION SELECT doc FROM history_fts_terms WHERE term >= ? AND term < ? UNION SELECT rowid FROM history_fts_pending) AND (search LIKE ? ESCAPE '\\' OR note LIKE ? ESCAPE '\\') ORDER BY createTime DESC, rowid DESC`,
      ['a', 'a\u{10FFFF}', 'A', 'A\u{10FFFF}', '%a%', '%a%'],
    ],
  ])('builds %j with every value bound', (options, query, values) => {
    expect(buildSelectHistory('history', options)).toEqual({ query, values });
  });

  it('answers every row newest first without filters', async () => {
    await seed(120);
    const rows = await selectHistory('history');
    expect(rows).toHaveLength(120);
    expect(rows[0].id).toBe('id119');
    expect(rows.at(-1)!.id).toBe('id0');
  });

  it('pages with a limit and an offset, also an offset alone', async () => {
    await seed(10);
    expect((await selectHistory('history', { limit: 3, offset: 2 })).map((r) => r.id)).toEqual(['id7', 'id6', 'id5']);
    expect(await selectHistory('history', { offset: 8 })).toHaveLength(2);
  });

  it('refuses a table that is not the history', () => {
    expect(() => buildSelectHistory('history; DROP TABLE history')).toThrow();
  });
});
