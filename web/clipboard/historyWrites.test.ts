// Writing the history: rows, long texts, inserts that come together, why writes fail.
// Over a real SQLite (testing/historyFakes).
import { describe, expect, it, vi } from 'vitest';

vi.mock('../platform/sql', async () => (await import('./testing/historyFakes')).platform.sql);
vi.mock('../platform/fsInfo', async () => (await import('./testing/historyFakes')).platform.fsInfo);
vi.mock('../platform/log', async () => (await import('./testing/historyFakes')).platform.log);
vi.mock('../platform/fs', async () => (await import('./testing/historyFakes')).platform.fs);
vi.mock('../platform/app', async () => (await import('./testing/historyFakes')).platform.app);
vi.mock('../platform/path', async () => (await import('./testing/historyFakes')).platform.path);

import { fake } from './testing/historyFakes';
import { URL, entry, seed, useHistoryFixture } from './testing/historyFixture';
import { executeSql } from './historyDb';
import { selectHistory } from './historyListing';
import { fitRow, insertHistory, updateHistory } from './historyWrites';
import { historyHealth } from './historyHealth';

const { driver, faults, logged, closed, heldTexts } = fake;
useHistoryFixture();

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
    ['a longer text keeps its start, as value and search', { value: 'abcdefgh', search: 'abcdefgh' }, 6, { value: 'abcdef', search: 'abcdef', subtype: 'cut', kept: 6 }],
    ['a cut never ends inside a surrogate pair', { value: `abcde${pair}x`, search: `abcde${pair}x` }, 6, { value: 'abcde', search: 'abcde', subtype: 'cut', kept: 5 }],
    ['rich text that fits with its plain text is kept whole', { value: '<b>ab</b>', search: 'ab' }, 11, { value: '<b>ab</b>', search: 'ab' }],
    ['rich text and its plain text share the room, the plain text at most half', { value: 'h'.repeat(20), search: 't'.repeat(20) }, 10, { value: 'hhhhh', search: 'ttttt', subtype: 'cut', kept: 5 }],
    ['a short plain text leaves the rest to the rich text', { value: 'h'.repeat(20), search: 'tt' }, 10, { value: 'hhhhhhhh', search: 'tt', subtype: 'cut', kept: 2 }],
    // Each written out as six units: the call's text, not its characters, is what overflows.
    ['control characters count as written', { value: '\u0001'.repeat(4), search: '\u0001'.repeat(4) }, 6, { value: '\u0001\u0001', search: '\u0001\u0001', subtype: 'cut', kept: 2 }],
    ['quotes, backslashes and line ends fit as their characters', { value: '"\\\n\t"\\', search: '"\\\n\t"\\' }, 6, { value: '"\\\n\t"\\', search: '"\\\n\t"\\' }],
    ['rich text of control characters shares the room by weight', { value: '\u0002'.repeat(10), search: 'tt' }, 12, { value: '\u0002'.repeat(3), search: 'tt', subtype: 'cut', kept: 2 }],
  ])('%s', (_name, texts, limit, expected) => {
    const row = { ...entry(1, { ...texts, count: 999, type: texts.value === texts.search ? 'text' : 'html' }) };
    const fitted = fitRow(row, limit);
    expect({ value: fitted.value, search: fitted.search, subtype: fitted.subtype, kept: fitted.kept }).toEqual({ subtype: undefined, kept: undefined, ...expected });
    expect(fitted.count).toBe(999); // the whole copy's
  });

  it('leaves images and file lists alone', () => {
    const image = entry(1, { type: 'image', group: 'image', value: 'x'.repeat(40), search: '' });
    expect(fitRow(image, 10)).toBe(image);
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
