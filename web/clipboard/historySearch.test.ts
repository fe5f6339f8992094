// Searching the history, long texts indexed after their rows.
// Over a real SQLite (testing/historyFakes).
import { describe, expect, it, vi } from 'vitest';

vi.mock('../platform/sql', async () => (await import('./testing/historyFakes')).platform.sql);
vi.mock('../platform/fsInfo', async () => (await import('./testing/historyFakes')).platform.fsInfo);
vi.mock('../platform/log', async () => (await import('./testing/historyFakes')).platform.log);
vi.mock('../platform/fs', async () => (await import('./testing/historyFakes')).platform.fs);
vi.mock('../platform/app', async () => (await import('./testing/historyFakes')).platform.app);
vi.mock('../platform/path', async () => (await import('./testing/historyFakes')).platform.path);

import { fake } from './testing/historyFakes';
import { URL, olderDatabase, entry, useHistoryFixture } from './testing/historyFixture';
import { INDEX_LATER_CHARS, likePattern, matchesSearch, searchCondition } from './historySearch';
import { selectHistory } from './historyListing';
import { indexLongTexts, insertHistory, updateHistory } from './historyWrites';
import { deleteHistory } from './historyImages';

const { driver } = fake;
useHistoryFixture();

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
