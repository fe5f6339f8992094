// Opening the history: its columns, indexes, and files that cannot be used as they are.
// Over a real SQLite (testing/historyFakes).
import { describe, expect, it, vi } from 'vitest';

vi.mock('../platform/sql', async () => (await import('./testing/historyFakes')).platform.sql);
vi.mock('../platform/fsInfo', async () => (await import('./testing/historyFakes')).platform.fsInfo);
vi.mock('../platform/log', async () => (await import('./testing/historyFakes')).platform.log);
vi.mock('../platform/fs', async () => (await import('./testing/historyFakes')).platform.fs);
vi.mock('../platform/app', async () => (await import('./testing/historyFakes')).platform.app);
vi.mock('../platform/path', async () => (await import('./testing/historyFakes')).platform.path);

import { fake } from './testing/historyFakes';
import { URL, entry, useHistoryFixture } from './testing/historyFixture';
import { ensureHistoryIndexes, executeSql, resetHistoryDb, toColumns } from './historyDb';
import { INDEX_LATER_CHARS } from './historySearch';
import { insertHistory } from './historyWrites';
import { failureOutlook, historyHealth, storeFault } from './historyHealth';

const { driver, faults, folders, logged, closed, asides, setAsideNews } = fake;
useHistoryFixture();

describe('toColumns', () => {
  it('drops empty fields and unknown keys, brackets group and turns booleans into 0 and 1', () => {
    expect(toColumns({ id: 'a', group: 'text', favorite: true, note: null, subtype: undefined, 'x; DROP TABLE history': 1 })).toEqual({
      keys: ['id', '[group]', 'favorite'],
      values: ['a', 'text', 1],
    });
    expect(toColumns({ favorite: false }).values).toEqual([0]);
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
