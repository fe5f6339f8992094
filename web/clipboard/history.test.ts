import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSqlDriver } from './testing/sqliteDriver';

const driver = createSqlDriver();
const { files, remove, faults, folders, logged, closed, asides, setAsideNews, heldTexts } = vi.hoisted(() => {
  const files = new Set<string>();
  // Failures the shell answers before the statement reaches the database: by command, then by query start.
  const faults: Array<{ command: 'load' | 'execute' | 'select' | 'setAside'; query?: string; error: string; times: number }> = [];
  const asides: Array<{ url: string; foreign?: boolean }> = [];
  const setAsideNews: Array<(news: { file: string; keptAt: string }) => void> = [];
  return {
    // What native code puts in place of a held text's token.
    heldTexts: new Map<unknown, string>(),
    setAsideNews, files, remove: vi.fn(async (p: string) => void files.delete(p)), faults, folders: new Set<string>(), logged: [] as string[], closed: [] as string[], asides };
});
function fault(command: string, query = ''): void {
  const f = faults.find((x) => x.command === command && x.times > 0 && query.startsWith(x.query ?? ''));
  if (!f) return;
  f.times -= 1;
  throw f.error;
}

vi.mock('../platform/sql', () => ({
  load: async (url: string) => (fault('load'), driver.load(url)),
  execute: async (db: string, q: string, v: unknown[]) => (fault('execute', q), driver.execute(db, q, v.map((x) => heldTexts.get(x) ?? x))),
  select: async (db: string, q: string, v: unknown[]) => (fault('select', q), driver.select(db, q, v)),
  setAside: async (url: string, options: { foreign?: boolean } = {}) => (asides.push({ url, ...options }), fault('setAside'), driver.setAside(url)),
  onSetAside: async (handler: (news: { file: string; keptAt: string }) => void) => (setAsideNews.push(handler), () => undefined),
  close: async (url: string) => (closed.push(url), true),
}));
vi.mock('../platform/fsInfo', () => ({ isDir: async (p: string) => folders.has(p) }));
vi.mock('../platform/log', () => {
  const note = (level: string) => async (m: string) => void logged.push(`${level} ${m}`);
  return { error: note('error'), warn: note('warn'), info: note('info') };
});
vi.mock('../platform/fs', () => ({
  exists: vi.fn(async (p: string) => files.has(p)),
  remove,
}));
vi.mock('../platform/app', () => ({ getName: async () => 'Tervox AI Studio' }));
vi.mock('../platform/path', () => ({ appDataDir: async () => '/data' }));

import { globalStore } from '../shell/stores/stores';
import { ensureHistoryIndexes, executeSql, resetHistoryDb, toColumns } from './historyDb';
import { INDEX_LATER_CHARS, likePattern, matchesSearch, searchCondition } from './historySearch';
import { buildSelectHistory, selectHistory } from './historyListing';
import { indexLongTexts, fitRow, insertHistory, updateHistory } from './historyWrites';
import { deleteHistory, trimHistory } from './historyImages';
import type { HistoryEntry } from './rowCheck';
import { failureOutlook, historyHealth, storeFault } from './historyHealth';

const URL = 'sqlite:/data/Tervox AI Studio.db';

/** A database made by an earlier version: the history table alone, opened afresh. */
async function olderDatabase() {
  resetHistoryDb();
  driver.close();
  await driver.load(URL);
  const db = driver.db(URL);
  db.run('CREATE TABLE history (id TEXT PRIMARY KEY, type TEXT, [group] TEXT, value TEXT, search TEXT, count INTEGER, width INTEGER, height INTEGER, favorite INTEGER DEFAULT 0, createTime TEXT, note TEXT, subtype TEXT)');
  return db;
}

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
  faults.length = 0;
  folders.clear();
  logged.length = 0;
  closed.length = 0;
  asides.length = 0;
  historyHealth.writeFault = null;
  historyHealth.setAside = null;
  historyHealth.failedWrites = 0;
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
  // Text rows come with the start of their texts only, one character more than is kept.
  const start = (column: string) =>
    `CASE WHEN type IN ('text', 'rtf', 'html') THEN substr(${column}, 1, CASE type WHEN 'text' THEN 10001 ELSE 65537 END) ELSE ${column} END AS ${column}`;
  const LISTED = `SELECT id, type, [group], ${start('value')}, ${start('search')}, count, width, height, favorite, createTime, note, subtype`;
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

describe('search', () => {
  // Each text is one row's search text, or [search, note].
  const rows: Array<string | [string, string]> = [
    'order 50 boxes',
    '100% done',
    'a_b c',
    'back\\slash',
    ['nothing here', 'call 5x0 today'],
    'École École',
    'quote "here" it is',
    'ends with Z',
    'the quick brown fox jumps over the lazy dog',
    'the quick brown fox jumps over the lazy cat',
    'q',
  ];
  const cases: Array<[string, string, number[]]> = [
    ['a percent sign is literal', '100%', [1]],
    ['so is a lone one', '%', [1]],
    ['an underscore is literal', 'a_b', [2]],
    ['and matches no other character', '5_0', []],
    ['a backslash is literal', 'k\\s', [3]],
    ['ASCII letters match in either case', 'ORDER', [0]],
    ['other letters only as written', 'école', []],
    ['other letters as written', 'École', [5]],
    ['a note is searched too', '5x0', [4]],
    ['a double quote is literal', '"here"', [6]],
    ['one character at the very end', 'z', [7, 8, 9]],
    ['two characters at the very end', 'h z', [7]],
    ['a text of one character', 'Q', [6, 8, 9, 10]],
    ['a long text that differs only at its end', 'the quick brown fox jumps over the lazy cat', [9]],
    ['trigrams in another order are no match', 'dog lazy', []],
    ['NUL matches nothing', 'a\0b', []],
    ['spaces are part of the text', 'r 50', [0]],
  ];

  async function seedSearch() {
    for (const [i, row] of rows.entries()) {
      const [search, note] = typeof row === 'string' ? [row, undefined] : row;
      await insertHistory('history', entry(i, { search, note }));
    }
  }
  const found = async (search: string) =>
    (await selectHistory('history', { search })).map((r) => Number(r.id.slice(2))).sort((a, b) => a - b);

  it.each(cases)('%s: %j', async (_name, search, expected) => {
    await seedSearch();
    expect(await found(search)).toEqual(expected);
  });

  it.each(cases)('a new entry follows the same rule: %s', (_name, search, expected) => {
    const matched = rows.flatMap((row, i) => {
      const [s, note] = typeof row === 'string' ? [row, undefined] : row;
      return matchesSearch({ search: s, note }, search) ? [i] : [];
    });
    expect(matched).toEqual(expected);
  });

  it.each([
    ['', '%%'],
    ['50%', '%50\\%%'],
    ['a_b', '%a\\_b%'],
    ['\\', '%\\\\%'],
  ])('escapes %j for LIKE', (text, pattern) => {
    expect(likePattern(text)).toBe(pattern);
  });

  it('follows updates and deletes of the rows', async () => {
    await seedSearch();
    await updateHistory('history', { id: 'id0', search: 'order 60 crates', note: 'urgent' });
    expect(await found('50 boxes')).toEqual([]);
    expect(await found('60 crates')).toEqual([0]);
    expect(await found('urgent')).toEqual([0]);
    await deleteHistory('history', { id: 'id0' });
    await insertHistory('history', entry(20, { search: 'order 70 boxes' }));
    expect(await found('order')).toEqual([20]);
  });

  it('indexes the rows of a database made before the search index', async () => {
    const db = await olderDatabase();
    db.run("INSERT INTO history (id, search, note, createTime) VALUES ('id1', 'kept from before', NULL, '2024-01-01 00:00:00'), ('id2', 'other', 'a note', '2024-01-01 00:00:01')");
    expect(await found('from be')).toEqual([1]);
    expect(await found('a n')).toEqual([2]);
    expect(await found('k')).toEqual([1]);
  });

  it('never reads the long texts that cannot match once they are indexed', async () => {
    const long = 'lorem ipsum '.repeat(100_000);
    await insertHistory('history', entry(1, { search: long, value: long }));
    await insertHistory('history', entry(2, { search: 'needle' }));
    await indexLongTexts();
    const db = driver.db(URL);
    // The rows the index leaves for each kind of search text.
    const candidates = (search: string) => {
      const { condition, values } = searchCondition(search);
      const inner = condition.slice('rowid IN ('.length, condition.indexOf(') AND ('));
      return db.all(inner, values.slice(0, -2)).map((r) => Object.values(r)[0]);
    };
    expect(candidates('needle')).toEqual([2]);
    expect(candidates('ne')).toEqual([2]);
    expect(candidates('d')).toEqual([2]);
  });
});

describe('long texts, indexed after their row', () => {
  const filler = (n: number) => 'lorem ipsum '.repeat(Math.ceil(n / 12)).slice(0, n);
  // Around the length from which a row waits for the index; each [search, note].
  const rows: Array<[string, string | undefined]> = [
    [filler(INDEX_LATER_CHARS - 6) + ' x9qz', undefined], // just short enough: indexed with its row
    [filler(INDEX_LATER_CHARS) + ' x9qz', undefined],
    ['Qz at the start ' + filler(40_000), undefined],
    [filler(40_000) + ' ends in wq', undefined],
    ['short text', filler(30_000) + ' note qz'],
    // Characters of two UTF-16 units: short in characters, which SQLite counts.
    ['😀'.repeat(INDEX_LATER_CHARS / 2 + 8) + ' emoji wq', undefined],
    [filler(20_000) + ' 100%_done', 'Qz'],
  ];
  const queries = ['q', 'Q', 'qz', 'wq', 'x9qz', 'ends in WQ', 'note qz', ' emoji', '😀 e', '%_d', 'lorem ipsum lorem', 'nowhere'];
  const found = async (search: string) =>
    (await selectHistory('history', { search })).map((r) => Number(r.id.slice(2))).sort((a, b) => a - b);
  const expected = (search: string) => rows.flatMap(([s, note], i) => (matchesSearch({ search: s, note }, search) ? [i] : []));
  const noted = () => driver.db(URL).all('SELECT rowid FROM history_fts_pending ORDER BY rowid').map((r) => Number(r.rowid));
  const indexedDocs = () => driver.db(URL).all('SELECT DISTINCT doc FROM history_fts_terms ORDER BY doc').map((r) => Number(r.doc));
  const insertAll = async () => {
    for (const [i, [search, note]] of rows.entries()) await insertHistory('history', entry(i, { search, value: search, note }));
  };

  it('finds every row before and after the index takes it, as a new entry is matched', async () => {
    // Held back: the inserts alone, as if the index statement had not run yet.
    const db = driver.db(URL);
    for (const [i, [search, note]] of rows.entries()) {
      const e = entry(i, { search, value: search, note });
      db.run('INSERT INTO history (id, type, [group], value, search, note, count, favorite, createTime) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)', [
        e.id, e.type, e.group, e.value, e.search, e.note ?? null, e.count, e.createTime,
      ]);
    }
    expect(noted()).toEqual([2, 3, 4, 5, 7]);
    for (const q of queries) expect(await found(q), q).toEqual(expected(q));
    await indexLongTexts();
    expect(noted()).toEqual([]);
    expect(indexedDocs()).toEqual([1, 2, 3, 4, 5, 6, 7]);
    for (const q of queries) expect(await found(q), q).toEqual(expected(q));
  });

  it('indexes a long row after its insert without being asked', async () => {
    await insertAll();
    await indexLongTexts();
    expect(noted()).toEqual([]);
    expect(await found('ends in wq')).toEqual([3]);
  });

  it('keeps the index exact through updates and deletes, noted or indexed', async () => {
    const db = driver.db(URL);
    const long = filler(INDEX_LATER_CHARS + 100);
    await insertAll();
    await indexLongTexts();
    // Indexed long row made short, short row made long, then a noted one made short again.
    await updateHistory('history', { id: 'id2', search: 'now short' });
    await updateHistory('history', { id: 'id0', search: `${long} grown zz` });
    db.run("UPDATE history SET search = 'shrunk zz' WHERE id = 'id0'");
    db.run("UPDATE history SET note = ? WHERE id = 'id4'", [`${long} longer note`]);
    expect(await found('Qz at')).toEqual([]);
    expect(await found('now short')).toEqual([2]);
    expect(await found('zz')).toEqual([0]);
    expect(await found('longer note')).toEqual([4]);
    // A noted row deleted before the index took it, and indexed ones.
    db.run("DELETE FROM history WHERE id IN ('id4', 'id3', 'id1')");
    await indexLongTexts();
    expect(await found('q')).toEqual([5, 6]);
    // Every row gone: an index left with terms would have taken a row twice or missed a delete.
    db.run('DELETE FROM history');
    expect(driver.db(URL).all('SELECT count(*) AS n FROM history_fts_terms')).toEqual([{ n: 0 }]);
    expect(noted()).toEqual([]);
  });

  it('moves a database of the earlier triggers over, keeping what they indexed', async () => {
    const db = await olderDatabase();
    db.run("CREATE VIRTUAL TABLE history_fts USING fts5(search, note, content='history', tokenize='trigram case_sensitive 1', detail=none)");
    db.run('CREATE TRIGGER history_fts_insert AFTER INSERT ON history BEGIN INSERT INTO history_fts (rowid, search, note) VALUES (new.rowid, new.search || char(1, 1), new.note || char(1, 1)); END');
    db.run("CREATE TRIGGER history_fts_delete AFTER DELETE ON history BEGIN INSERT INTO history_fts (history_fts, rowid, search, note) VALUES ('delete', old.rowid, old.search || char(1, 1), old.note || char(1, 1)); END");
    db.run("INSERT INTO history (id, search, createTime) VALUES ('id1', ?, '2024-01-01 00:00:00'), ('id2', 'other', '2024-01-01 00:00:01')", [`${filler(30_000)} old long`]);
    expect(await found('old long')).toEqual([1]);
    const triggers = db.all("SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name").map((r) => r.name);
    expect(triggers).toEqual(['history_fts_pending_done', 'history_search_delete', 'history_search_insert', 'history_search_update']);
    await deleteHistory('history', { id: 'id1' });
    db.run('DELETE FROM history');
    expect(db.all('SELECT count(*) AS n FROM history_fts_terms')).toEqual([{ n: 0 }]);
  });
});

describe('writes', () => {
  it('inserts, updates and reads back an entry', async () => {
    await insertHistory('history', entry(1, { subtype: 'url' }));
    await updateHistory('history', { id: 'id1', favorite: true, note: 'it works' });
    const [row] = await selectHistory('history');
    expect(row).toMatchObject({ id: 'id1', favorite: 1, note: 'it works', subtype: 'url', group: 'text', width: null });
  });

  it('sends a text that is both value and search once, and stores it in both', async () => {
    const text = 'the same text '.repeat(1000);
    await insertHistory('history', entry(1, { value: text, search: text, count: text.length, note: text }));
    const [insert] = driver.statements;
    expect(insert.values.filter((v) => v === text)).toHaveLength(1);
    const [row] = (await executeSql('SELECT * FROM history;'))!;
    expect(row).toMatchObject({ value: text, search: text, note: text, count: text.length, favorite: 0, group: 'text' });
    expect(await selectHistory('history', { search: 'same text the' })).toHaveLength(1);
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

describe('a long text read by its start', () => {
  it('is written whole, as value and search', async () => {
    const whole = `${'word '.repeat(20_000)}end`;
    const token = Object.freeze({ length: whole.length, digest: 'd' });
    heldTexts.set(token, whole);
    const start = whole.slice(0, 100);
    await insertHistory('history', { ...entry(1, { value: start, search: start, count: whole.length }), whole: token });
    const [row] = (await executeSql("SELECT value, search, count FROM history WHERE id = 'id1'")) ?? [];
    expect(row).toEqual({ value: whole, search: whole, count: whole.length });
  });
});

describe('rows of copies longer than one insert can carry', () => {
  const pair = '\u{1F600}'; // two units
  it.each([
    ['a text that fits is kept whole', { value: 'abcd', search: 'abcd' }, 6, { value: 'abcd', search: 'abcd' }],
    ['a longer text keeps its start, as value and search', { value: 'abcdefgh', search: 'abcdefgh' }, 6, { value: 'abcdef', search: 'abcdef', subtype: 'cut' }],
    ['a cut never ends inside a surrogate pair', { value: `abcde${pair}x`, search: `abcde${pair}x` }, 6, { value: 'abcde', search: 'abcde', subtype: 'cut' }],
    ['rich text that fits with its plain text is kept whole', { value: '<b>ab</b>', search: 'ab' }, 11, { value: '<b>ab</b>', search: 'ab' }],
    ['rich text and its plain text share the room, the plain text at most half', { value: 'h'.repeat(20), search: 't'.repeat(20) }, 10, { value: 'hhhhh', search: 'ttttt', subtype: 'cut' }],
    ['a short plain text leaves the rest to the rich text', { value: 'h'.repeat(20), search: 'tt' }, 10, { value: 'hhhhhhhh', search: 'tt', subtype: 'cut' }],
  ])('%s', (_name, texts, limit, expected) => {
    const row = { ...entry(1, { ...texts, count: 999, type: texts.value === texts.search ? 'text' : 'html' }) };
    const fitted = fitRow(row, limit);
    expect({ value: fitted.value, search: fitted.search, subtype: fitted.subtype }).toEqual({ subtype: undefined, ...expected });
    expect(fitted.count).toBe(999); // the whole copy's
  });

  it('leaves images and file lists alone', () => {
    const image = entry(1, { type: 'image', group: 'image', value: 'x'.repeat(40), search: '' });
    expect(fitRow(image, 10)).toBe(image);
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
    expect(del.values).toEqual([1000]);
    expect(del.query).toMatch(/LIMIT max\(0, \(SELECT COUNT\(\*\) FROM history\) - \?\)\);$/);
  });

  it('trims run at once, from the same count, delete the excess only once', async () => {
    await seed(1200);
    await Promise.all([trimHistory(1000, true), trimHistory(1000, true), trimHistory(1000, true)]);
    expect(await selectHistory('history')).toHaveLength(1000);
  });
});

describe('trimming image entries', () => {
  it('removes the files only trimmed rows used', async () => {
    await seed(1000);
    const old = (i: number, value: string) => entry(i - 100, { type: 'image', group: 'image', value, id: `img${i}` });
    files.add('/data/images/gone.png');
    files.add('/data/images/shared.png');
    await insertHistory('history', old(1, 'gone.png'));
    await insertHistory('history', old(2, 'shared.png'));
    await insertHistory('history', entry(5000, { type: 'image', group: 'image', value: '/data/images/shared.png', id: 'newest' }));
    expect(await trimHistory(1000, true)).toBe(3);
    expect([...files]).toEqual(['/data/images/shared.png']);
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

  it('leaves long texts out of the search key index, also of one made before', async () => {
    const db = driver.db(URL);
    db.run('CREATE INDEX idx_history_search ON history (search, note)');
    await ensureHistoryIndexes();
    await ensureHistoryIndexes();
    await insertHistory('history', entry(1, { search: 'x'.repeat(INDEX_LATER_CHARS + 1) }));
    await insertHistory('history', entry(2, { search: 'short' }));
    expect(db.all("SELECT partial FROM pragma_index_list('history') WHERE name = 'idx_history_search'")).toEqual([{ partial: 1 }]);
    const keyed = db.all(`SELECT search FROM history INDEXED BY idx_history_search WHERE coalesce(length(search), 0) + coalesce(length(note), 0) <= ${INDEX_LATER_CHARS}`);
    expect(keyed).toEqual([{ search: 'short' }]);
    expect(db.all("SELECT name FROM pragma_index_info('idx_history_search')").map((r) => r.name)).toEqual(['search', 'note']);
  });
});

describe('opening a history file that cannot be used as it is', () => {
  const FILE = '/data/Tervox AI Studio.db';
  const code = (n: number, text: string) => `error returned from database: (code: ${n}) ${text}`;
  const reopen = () => {
    driver.close();
    resetHistoryDb();
  };
  const tables = () => driver.db(URL).all("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'history'").length;

  // Each case: what the shell answers on the first opening, and whether the
  // file is set aside (damage) or kept for the next try (a passing fault).
  const cases: Array<{ name: string; setUp: () => void; setAside: boolean }> = [
    {
      name: 'random bytes (not a database)',
      setUp: () => {
        faults.push({ command: 'execute', query: 'CREATE TABLE', error: code(26, 'file is not a database'), times: 1 });
        faults.push({ command: 'select', query: 'PRAGMA quick_check', error: code(26, 'file is not a database'), times: 1 });
      },
      setAside: true,
    },
    {
      name: 'damage the check confirms',
      setUp: () => {
        faults.push({ command: 'execute', query: 'CREATE INDEX', error: code(11, 'database disk image is malformed'), times: 1 });
        faults.push({ command: 'select', query: 'PRAGMA quick_check', error: code(11, 'database disk image is malformed'), times: 1 });
      },
      setAside: true,
    },
    {
      name: 'another program’s history table',
      setUp: () => void driver.load(URL).then(() => driver.db(URL).run('CREATE TABLE history (url TEXT, visits INTEGER)')),
      setAside: true,
    },
    { name: 'a folder in its place', setUp: () => (folders.add(FILE), faults.push({ command: 'load', error: code(14, 'unable to open database file'), times: 1 })), setAside: true },
    { name: 'a lock held by another program', setUp: () => faults.push({ command: 'execute', query: 'CREATE TABLE', error: code(5, 'database is locked'), times: 1 }), setAside: false },
    { name: 'a full disk', setUp: () => faults.push({ command: 'execute', query: 'CREATE TABLE', error: code(13, 'database or disk is full'), times: 1 }), setAside: false },
    { name: 'a read-only folder', setUp: () => faults.push({ command: 'load', error: code(14, 'unable to open database file'), times: 1 }), setAside: false },
    {
      name: 'a corruption error the check does not confirm',
      setUp: () => faults.push({ command: 'execute', query: 'CREATE TABLE', error: code(11, 'database disk image is malformed'), times: 1 }),
      setAside: false,
    },
    {
      name: 'a check that meets a lock',
      setUp: () => {
        faults.push({ command: 'execute', query: 'CREATE TABLE', error: code(11, 'database disk image is malformed'), times: 1 });
        faults.push({ command: 'select', query: 'PRAGMA quick_check', error: code(5, 'database is locked'), times: 1 });
      },
      setAside: false,
    },
  ];

  it.each(cases)('$name', async ({ setUp, setAside }) => {
    reopen();
    await driver.load(URL);
    driver.db(URL).run("CREATE TABLE marker (x)");
    setUp();
    const first = insertHistory('history', entry(1));
    if (setAside) {
      await first;
      expect(historyHealth.setAside).toEqual({ path: FILE, keptAt: `${FILE}.damaged` });
      expect(logged.some((l) => l.startsWith('warn ') && l.includes(`kept as ${FILE}.damaged`))).toBe(true);
      // The new file has the row, and nothing of the old one.
      expect(driver.db(URL).all('SELECT id FROM history')).toEqual([{ id: 'id1' }]);
      expect(driver.db(URL).all("SELECT name FROM sqlite_master WHERE name = 'marker'")).toEqual([]);
    } else {
      await expect(first).rejects.toBeDefined();
      expect(historyHealth.setAside).toBeNull();
      expect(historyHealth.writeFault).not.toBeNull();
      // The fault has passed: the next write opens again, makes the tables and is written to the same file.
      await insertHistory('history', entry(2));
      expect(tables()).toBe(1);
      expect(driver.db(URL).all('SELECT id FROM history')).toEqual([{ id: 'id2' }]);
      expect(driver.db(URL).all("SELECT name FROM sqlite_master WHERE name = 'marker'")).toEqual([{ name: 'marker' }]);
      expect(historyHealth.writeFault).toBeNull();
    }
  });

  it('a set-aside the shell refuses leaves the damage as the cause: the copy waits for another try, it is not given up', async () => {
    reopen();
    await driver.load(URL);
    faults.push({ command: 'execute', query: 'CREATE TABLE', error: code(26, 'file is not a database'), times: 1 });
    faults.push({ command: 'select', query: 'PRAGMA quick_check', error: code(26, 'file is not a database'), times: 1 });
    faults.push({ command: 'setAside', error: `database ${URL} lies outside the data folder /elsewhere: only the program's own files can be set aside`, times: 1 });
    const error: unknown = await insertHistory('history', entry(1)).then(() => null, (e: unknown) => e);
    expect(storeFault(error)).toBe('damaged');
    expect(failureOutlook(error, 'write')).toBe('passes');
    expect(historyHealth.setAside).toBeNull();
    // The panel says the file is damaged while the copies wait.
    expect(historyHealth.writeFault?.fault).toBe('damaged');
  });

  it('sets a file aside that is found damaged after it was opened, and writes the next copy to a new one', async () => {
    faults.push({ command: 'execute', query: 'INSERT', error: code(11, 'database disk image is malformed'), times: 1 });
    faults.push({ command: 'select', query: 'PRAGMA quick_check', error: code(11, 'database disk image is malformed'), times: 1 });
    await expect(insertHistory('history', entry(1))).rejects.toMatch(/malformed/);
    expect(historyHealth.writeFault?.fault).toBe('damaged');
    expect(historyHealth.setAside?.keptAt).toBe(`${FILE}.damaged`);
    await insertHistory('history', entry(2));
    expect(driver.db(URL).all('SELECT id FROM history')).toEqual([{ id: 'id2' }]);
  });
  // An older version's table, made by hand: its rows stay and it gets what it lacks.
  const OLD_COLUMNS = ['id TEXT PRIMARY KEY', 'type TEXT', '[group] TEXT', 'value TEXT', 'search TEXT', 'count INTEGER', 'width INTEGER', 'height INTEGER', 'favorite INTEGER DEFAULT 0', 'createTime TEXT', 'note TEXT', 'subtype TEXT'];
  const tableWithout = (...lacking: string[]) => OLD_COLUMNS.filter((c) => !lacking.includes(c.split(' ')[0].replace(/[[\]]/g, ''))).join(', ');
  it.each([
    { lacking: ['note', 'subtype'], added: [{ name: 'note', type: 'TEXT', dflt_value: null }, { name: 'subtype', type: 'TEXT', dflt_value: null }] },
    { lacking: ['favorite'], added: [{ name: 'favorite', type: 'INTEGER', dflt_value: '0' }] },
  ])('a table without $lacking gets those columns and keeps its rows', async ({ lacking, added }) => {
    reopen();
    await driver.load(URL);
    driver.db(URL).run(`CREATE TABLE history (${tableWithout(...lacking)})`);
    driver.db(URL).run("INSERT INTO history (id, type, value, createTime) VALUES ('old', 'text', 'kept', '2025-01-01 00:00:00')");
    await insertHistory('history', { ...entry(1), note: 'a note', subtype: 'url' });
    const columns = driver.db(URL).all('PRAGMA table_info(history)') as Array<{ name: string; type: string; dflt_value: unknown }>;
    expect(columns.filter((c) => lacking.includes(c.name)).map(({ name, type, dflt_value }) => ({ name, type, dflt_value }))).toEqual(added);
    expect(driver.db(URL).all('SELECT id, value, note FROM history ORDER BY rowid')).toEqual([
      { id: 'old', value: 'kept', note: null },
      { id: 'id1', value: 'v1', note: 'a note' },
    ]);
    if (lacking.includes('favorite')) expect(driver.db(URL).all("SELECT favorite FROM history WHERE id = 'old'")).toEqual([{ favorite: 0 }]);
    expect(asides).toEqual([]);
  });

  it.each([
    { name: 'a table without id (the key cannot be added)', make: `CREATE TABLE history (${tableWithout('id')})` },
    { name: 'a view named history', make: 'CREATE VIEW history AS SELECT 1 AS id' },
  ])('$name is another program’s: set aside as foreign, a new file made', async ({ make }) => {
    reopen();
    await driver.load(URL);
    driver.db(URL).run(make);
    await insertHistory('history', entry(1));
    expect(asides).toEqual([{ url: URL, foreign: true }]);
    expect(driver.db(URL).all('SELECT id FROM history')).toEqual([{ id: 'id1' }]);
  });

  it('statements that fail as damaged together set the file aside once; the new file takes the next copy', async () => {
    faults.push({ command: 'select', query: 'SELECT COUNT', error: code(11, 'database disk image is malformed'), times: 2 });
    // Both checks ran on the old file before it was moved.
    faults.push({ command: 'select', query: 'PRAGMA quick_check', error: code(11, 'database disk image is malformed'), times: 2 });
    const results = await Promise.allSettled([
      executeSql('SELECT COUNT(*) AS n FROM history;'),
      executeSql('SELECT COUNT(*) AS n FROM history;'),
      insertHistory('history', entry(1)),
    ]);
    expect(results.slice(0, 2).map((r) => r.status)).toEqual(['rejected', 'rejected']);
    expect(asides).toEqual([{ url: URL }]);
    await insertHistory('history', entry(2));
    const ids = (driver.db(URL).all('SELECT id FROM history') as Array<{ id: string }>).map((r) => r.id);
    expect(ids).toContain('id2');
    expect(asides).toHaveLength(1);
  });

  it('a file another window set aside: the panel says where it is kept, and the next statement runs on the new file', async () => {
    await insertHistory('history', entry(1));
    await driver.setAside(URL); // the shell closed this page's connection with the file
    for (const tell of setAsideNews) tell({ file: FILE, keptAt: `${FILE}.damaged` });
    expect(historyHealth.setAside).toEqual({ path: FILE, keptAt: `${FILE}.damaged` });
    await insertHistory('history', entry(2));
    expect(driver.db(URL).all('SELECT id FROM history')).toEqual([{ id: 'id2' }]);
    expect(historyHealth.writeFault).toBeNull();
  });

  it('a connection the shell closed under a statement in flight: the statement runs once more on the new file', async () => {
    await insertHistory('history', entry(1));
    await driver.setAside(URL);
    await insertHistory('history', entry(2));
    expect(driver.db(URL).all('SELECT id FROM history')).toEqual([{ id: 'id2' }]);
  });
});

describe('inserts that come together', () => {
  const ids = () => driver.db(URL).all('SELECT id FROM history ORDER BY rowid').map((r) => r.id);
  const inserts = () => driver.statements.filter((st) => st.query.startsWith('INSERT INTO history '));

  it('are written in one statement after the one running, in their order, holes left NULL', async () => {
    await insertHistory('history', entry(0));
    driver.statements.length = 0;
    const running = insertHistory('history', entry(9));
    await Promise.resolve(); // under way
    const rows = [entry(1, { subtype: 'url' }), entry(2, { type: 'image', group: 'image', width: 3, height: 4 }), entry(3)];
    await Promise.all([running, ...rows.map((r) => insertHistory('history', r))]);
    expect(inserts()).toHaveLength(2); // the first alone, the three queued behind it together
    expect(ids()).toEqual(['id0', 'id9', 'id1', 'id2', 'id3']);
    expect(driver.db(URL).all("SELECT subtype, width FROM history WHERE id IN ('id1', 'id3') ORDER BY rowid")).toEqual([
      { subtype: 'url', width: null },
      { subtype: null, width: null },
    ]);
    expect(await selectHistory('history', { search: 's2' })).toHaveLength(1); // the index hears of each row
  });

  it('keep the rows a refused one came with', async () => {
    await insertHistory('history', entry(0));
    const results = await Promise.allSettled([
      insertHistory('history', entry(8)),
      insertHistory('history', entry(1)),
      insertHistory('history', entry(0)), // its id is taken: refused, alone
      insertHistory('history', entry(2)),
    ]);
    expect(results.map((r) => r.status)).toEqual(['fulfilled', 'fulfilled', 'rejected', 'fulfilled']);
    expect(ids()).toEqual(['id0', 'id8', 'id1', 'id2']);
  });

  it('fail together behind one that meets a lock, so none is written before it', async () => {
    await insertHistory('history', entry(0));
    const locked = 'error returned from database: (code: 5) database is locked';
    faults.push({ command: 'execute', query: 'INSERT', error: locked, times: 1 });
    const results = await Promise.allSettled([1, 2, 3].map((i) => insertHistory('history', entry(i))));
    expect(results.map((r) => r.status)).toEqual(['rejected', 'rejected', 'rejected']);
    expect(ids()).toEqual(['id0']);
    await insertHistory('history', entry(1));
    expect(ids()).toEqual(['id0', 'id1']);
  });
});

describe('the cause of failing writes', () => {
  it('opens the file anew after a write met it read-only, so a folder writable again is written to', async () => {
    faults.push({ command: 'execute', query: 'INSERT', error: 'error returned from database: (code: 8) attempt to write a readonly database', times: 1 });
    await expect(insertHistory('history', entry(1))).rejects.toMatch(/readonly/);
    expect(closed).toEqual([URL]);
    const loads = () => driver.statements.filter((st) => st.query.startsWith('CREATE TABLE IF NOT EXISTS history')).length;
    const before = loads();
    await insertHistory('history', entry(2));
    expect(loads()).toBe(before + 1);
    expect(driver.db(URL).all('SELECT id FROM history')).toEqual([{ id: 'id2' }]);
  });

  it('is told once per cause in the log, named in the panel state, and cleared with a count by the next write', async () => {
    const locked = 'error returned from database: (code: 5) database is locked';
    faults.push({ command: 'execute', query: 'INSERT', error: locked, times: 2 });
    await expect(insertHistory('history', entry(1))).rejects.toBe(locked);
    await expect(insertHistory('history', entry(2))).rejects.toBe(locked);
    expect(historyHealth.writeFault).toEqual({ fault: 'busy', path: '/data/Tervox AI Studio.db' });
    expect(logged.filter((l) => l.startsWith('error '))).toEqual([
      expect.stringContaining('the database is locked by another program: /data/Tervox AI Studio.db'),
    ]);
    await insertHistory('history', entry(3));
    expect(historyHealth.writeFault).toBeNull();
    expect(logged.at(-1)).toMatch(/^info The clipboard history is written again .*2 writes had failed/);
  });
});
