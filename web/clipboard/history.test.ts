import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSqlDriver } from './testing/sqliteDriver';

const driver = createSqlDriver();
const { files, remove } = vi.hoisted(() => {
  const files = new Set<string>();
  return { files, remove: vi.fn(async (p: string) => void files.delete(p)) };
});

vi.mock('../platform/sql', () => ({
  load: (url: string) => driver.load(url),
  execute: (db: string, q: string, v: unknown[]) => driver.execute(db, q, v),
  select: (db: string, q: string, v: unknown[]) => driver.select(db, q, v),
}));
vi.mock('../platform/fs', () => ({
  exists: vi.fn(async (p: string) => files.has(p)),
  remove,
}));
vi.mock('../platform/app', () => ({ getName: async () => 'Tervox AI Studio' }));
vi.mock('../platform/path', () => ({ appDataDir: async () => '/data' }));

import { globalStore } from '../shell/stores/stores';
import {
  buildSelectHistory,
  deleteHistory,
  ensureHistoryIndexes,
  executeSql,
  insertHistory,
  resetHistoryDb,
  selectHistory,
  toColumns,
  trimHistory,
  updateHistory,
  type HistoryEntry,
} from './history';

const URL = 'sqlite:/data/Tervox AI Studio.db';

function entry(i: number, extra: Partial<HistoryEntry> = {}): HistoryEntry {
  const t = new Date(Date.UTC(2025, 0, 1, 0, 0, i)).toISOString().replace('T', ' ').slice(0, 19);
  return { id: `id${i}`, type: 'text', group: 'text', value: `v${i}`, search: `s${i}`, count: 2, favorite: false, createTime: t, ...extra };
}

async function seed(n: number, favourite: (i: number) => boolean = () => false) {
  const db = driver.db(URL);
  db.run('BEGIN');
  for (let i = 0; i < n; i += 1) {
    const e = entry(i);
    db.run('INSERT INTO history (id, type, [group], value, search, count, favorite, createTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?)', [
      e.id, e.type, e.group, e.value, e.search, e.count, favourite(i) ? 1 : 0, e.createTime,
    ]);
  }
  db.run('COMMIT');
}

beforeEach(async () => {
  globalStore.env.saveDataDir = '/data';
  resetHistoryDb();
  await executeSql('SELECT 1');
  driver.statements.length = 0;
});
afterEach(() => {
  driver.close();
  files.clear();
  remove.mockClear();
});

describe('toColumns', () => {
  it('drops empty fields and unknown keys, brackets group and turns booleans into 0 and 1', () => {
    expect(toColumns({ id: 'a', group: 'text', favorite: true, note: null, subtype: undefined, 'x; DROP TABLE history': 1 })).toEqual({
      keys: ['id', '[group]', 'favorite'],
      values: ['a', 'text', 1],
    });
    expect(toColumns({ favorite: false }).values).toEqual([0]);
  });
});

describe('selectHistory', () => {
  it.each([
    [{}, 'SELECT * FROM history INDEXED BY idx_history_createTime ORDER BY createTime DESC', []],
    [{ limit: 50, offset: 0 }, 'SELECT * FROM history INDEXED BY idx_history_createTime ORDER BY createTime DESC LIMIT ?', [50]],
    [
      { group: 'image', favorite: true, limit: 50, offset: 10 },
      'SELECT * FROM history INDEXED BY idx_history_createTime WHERE [group] = ? AND favorite = ? ORDER BY createTime DESC LIMIT ? OFFSET ?',
      ['image', 1, 50, 10],
    ],
    [
      { search: 'a', note: null },
      'SELECT * FROM history INDEXED BY idx_history_createTime WHERE (search LIKE ? OR note LIKE ?) ORDER BY createTime DESC',
      ['%a%', '%a%'],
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

  it('searches text and notes with LIKE, where % and _ are wildcards', async () => {
    await insertHistory('history', entry(1, { search: 'order 50 boxes' }));
    await insertHistory('history', entry(2, { search: 'nothing', note: 'call 5x0' }));
    await insertHistory('history', entry(3, { search: 'other', note: 'n150' }));
    const ids = async (search: string) => (await selectHistory('history', { search })).map((r) => r.id).sort();
    expect(await ids('50%')).toEqual(['id1', 'id3']);
    expect(await ids('5_0')).toEqual(['id2']);
    expect(await ids('ORDER')).toEqual(['id1']);
  });

  it('refuses a table that is not the history', () => {
    expect(() => buildSelectHistory('history; DROP TABLE history')).toThrow();
  });
});

describe('writes', () => {
  it('inserts, updates and reads back an entry', async () => {
    await insertHistory('history', entry(1, { subtype: 'url' }));
    await updateHistory('history', { id: 'id1', favorite: true, note: 'it works' });
    const [row] = await selectHistory('history');
    expect(row).toMatchObject({ id: 'id1', favorite: 1, note: 'it works', subtype: 'url', group: 'text', width: null });
  });

  it('runs no statement for an update with only an id', async () => {
    await updateHistory('history', { id: 'id1' });
    expect(driver.statements).toEqual([]);
  });

  it('sends statements that begin with white space to execute', async () => {
    await seed(1);
    expect(await executeSql('\nSELECT * FROM history')).toBeUndefined();
  });
});

describe('deleteHistory', () => {
  const image = (i: number, value: string) => entry(i, { type: 'image', group: 'image', value });
  const file = '/data/images/123.png';

  it('removes the row and its image file when no other row uses it', async () => {
    files.add(file);
    await insertHistory('history', image(1, '123.png'));
    await deleteHistory('history', { ...image(1, file) });
    expect(await selectHistory('history')).toEqual([]);
    expect(files.has(file)).toBe(false);
  });

  it('keeps an image file that another row still shows', async () => {
    files.add(file);
    await insertHistory('history', image(1, '123.png'));
    await insertHistory('history', image(2, '123.png'));
    await deleteHistory('history', image(1, '123.png'));
    expect(files.has(file)).toBe(true);
  });

  it.each(['../../.ssh/id_rsa', '/etc/passwd', '/data/images/../Tervox AI Studio.db', 'a\\..\\b'])(
    'deletes the row but never a file outside the images folder: %s',
    async (value) => {
      await insertHistory('history', image(1, value));
      await deleteHistory('history', image(1, value));
      expect(await selectHistory('history')).toEqual([]);
      expect(remove).not.toHaveBeenCalled();
    },
  );

  it('never touches a file for a text entry or a missing image', async () => {
    await insertHistory('history', entry(1));
    await deleteHistory('history', entry(1, { value: '123.png' }));
    await deleteHistory('history', image(2, '999.png'));
    expect(remove).not.toHaveBeenCalled();
  });
});

describe('trimHistory', () => {
  it.each([
    ['300 oldest favourites', 1200, (i: number) => i < 300, 200, 1000],
    ['1150 favourites', 1200, (i: number) => i < 1150, 200, 1150],
    ['exactly the limit', 1000, () => false, 0, 1000],
  ])('with %s', async (_name, rows, fav, answer, left) => {
    await seed(rows, fav);
    expect(await trimHistory(1000, true)).toBe(answer);
    const all = await selectHistory('history');
    expect(all).toHaveLength(left);
    expect(all.filter((r) => r.favorite).length).toBe(Array.from({ length: rows }, (_, i) => fav(i)).filter(Boolean).length);
  });

  it('deletes the oldest plain rows, with the limit bound', async () => {
    await seed(1200, (i) => i < 300);
    await trimHistory(1000, true);
    const left = new Set((await selectHistory('history')).map((r) => r.id));
    expect(left.has('id299')).toBe(true);
    expect(left.has('id499')).toBe(false);
    expect(left.has('id500')).toBe(true);
    const del = driver.statements.find((s) => s.query.startsWith('DELETE'))!;
    expect(del.values).toEqual([200]);
    expect(del.query).toMatch(/LIMIT \?\);$/);
  });
});

describe('ensureHistoryIndexes', () => {
  it('adds only the search index to a fresh database', async () => {
    await ensureHistoryIndexes();
    const cols = driver.db(URL).all("SELECT name FROM pragma_index_info('idx_history_createTime')");
    expect(cols).toEqual([{ name: 'createTime' }]);
    const names = driver.db(URL).all("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='history'");
    expect(names.map((n: any) => n.name).filter((n: string) => n.startsWith("idx_")).sort()).toEqual(['idx_history_createTime', 'idx_history_search']);
  });
});
