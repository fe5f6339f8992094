// The history file's life in the real program: every way the program ends
// leaves the rows in the ".db" file itself, an older or partly unreadable
// history is kept and completed, a damaged one is set aside once and only
// once, and no page can set aside what is not its own or hold databases
// without end.
import { test as nodeTest, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readdirSync, writeFileSync, openSync, writeSync, closeSync } from 'node:fs';
import { randomBytes } from 'node:crypto';
import { join } from 'node:path';
import { makeProfile, startApp, waitFor, sleep } from './harness.mjs';
import { clipboardKit, q } from './clipboardKit.mjs';
import { openNotice } from './panelKit.mjs';

const test = (name, fn) => nodeTest(name, { timeout: 300000 }, fn);

const APP_ID = 'ai.tervox.agent';
const DB_NAME = 'Tervox AI Studio.db';
const dataDir = (profile) => join(profile.data, APP_ID);
const dbPath = (profile) => join(dataDir(profile), DB_NAME);

let current;
const kit = clipboardKit('history-file', () => current);
const { sql, xclip, work } = kit;
after(() => kit.end());

/** Rows of a query on one file, read with the sqlite3 tool, or its complaint. */
function readFile(file, query) {
  try {
    const out = execFileSync('sqlite3', ['-cmd', '.timeout 5000', '-json', file, query], { encoding: 'utf8', stdio: 'pipe' });
    return out.trim() ? JSON.parse(out) : [];
  } catch (e) {
    return `failed: ${String(e.stderr).trim()}`;
  }
}

/** The ".db" file alone, copied where no "-wal" stands beside it. */
function fileAlone(profile) {
  const dir = join(work, `alone-${Date.now()}-${Math.random().toString(16).slice(2)}`);
  mkdirSync(dir);
  const copy = join(dir, DB_NAME);
  copyFileSync(dbPath(profile), copy);
  return copy;
}

const rowsOf = (tag) => sql(`SELECT value FROM history WHERE value LIKE ${q(`${tag} %`)} ORDER BY rowid`).map((r) => r.value);

/** Copies by another program, each waited for until its row is there. */
async function copies(tag, n, from = 1) {
  const made = [];
  for (let i = from; i < from + n; i += 1) {
    const text = `${tag} ${i}`;
    xclip('UTF8_STRING', text);
    made.push(text);
    await waitFor(() => sql(`SELECT id FROM history WHERE value = ${q(text)}`)[0], { what: `the row of "${text}"`, timeout: 30000 });
  }
  return made;
}

/** A history of this program's shape; `columns` leaves some out, as an older version made it. */
function historyFile(file, n, columns = 'id TEXT PRIMARY KEY, type TEXT, [group] TEXT, value TEXT, search TEXT, count INTEGER, width INTEGER, height INTEGER, favorite INTEGER DEFAULT 0, createTime TEXT, note TEXT, subtype TEXT') {
  const rows = Array.from({ length: n }, (_, i) => `('old${i}', 'text', 'text', 'old row ' || ${i}, 'old row ' || ${i}, 9, 0, '2025-01-01 00:00:0${i % 10}')`).join(',');
  execFileSync('sqlite3', [
    file,
    `CREATE TABLE history (${columns});
     CREATE INDEX idx_history_createTime ON history (createTime DESC);
     INSERT INTO history (id, type, [group], value, search, count, favorite, createTime) VALUES ${rows};`,
  ]);
}

async function withApp(profile, fn) {
  current = profile;
  const app = await startApp({ profile });
  try {
    await fn(app);
  } finally {
    await app.stop();
  }
  return app;
}

// ---- every way the program ends -------------------------------------------------------

// The tray menu's Exit runs the process module's exit from the studio's page.
const trayExit = (app) => app.invoke('preference', 'plugin:process|exit', { code: 0 }).catch(() => undefined);

for (const [how, end] of [
  ['the tray’s Exit', trayExit],
  ['SIGTERM', (app) => app.child.kill('SIGTERM')],
]) {
  test(`after 30 copies and ${how}, the .db file alone holds the 30 rows`, async () => {
    const profile = makeProfile();
    current = profile;
    const app = await startApp({ profile });
    let made;
    try {
      made = await copies(`exit-${Date.now()}`, 30);
    } catch (e) {
      await app.stop();
      throw e;
    }
    await end(app);
    const gone = await Promise.race([app.exitPromise, sleep(20000).then(() => null)]);
    if (!gone) app.child.kill('SIGKILL');
    assert.deepEqual(gone, { code: 0, signal: null }, app.stderr.slice(-2000));
    const alone = fileAlone(profile);
    const rows = readFile(alone, `SELECT value FROM history WHERE value LIKE 'exit-%' ORDER BY rowid`);
    assert.deepEqual(Array.isArray(rows) ? rows.map((r) => r.value) : rows, made);
    assert.deepEqual(readFile(alone, 'PRAGMA integrity_check;'), [{ integrity_check: 'ok' }]);
  });
}

/** A display of its own, so that losing it (the session ending) takes only this program. */
async function ownDisplay() {
  for (let n = 90 + Math.floor(Math.random() * 50); n < 200; n += 1) {
    if (existsSync(`/tmp/.X11-unix/X${n}`) || existsSync(`/tmp/.X${n}-lock`)) continue;
    const server = spawn('Xvfb', [`:${n}`, '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
    const up = await waitFor(() => existsSync(`/tmp/.X11-unix/X${n}`) || server.exitCode !== null, { what: 'the display', timeout: 20000 }).then(
      () => server.exitCode === null,
      () => false,
    );
    if (up) return { display: `:${n}`, server };
    server.kill('SIGKILL');
  }
  throw new Error('no free display');
}

test('when the session ends and takes the display, the .db file alone holds the rows', async () => {
  const profile = makeProfile();
  current = profile;
  const { display, server } = await ownDisplay();
  let app;
  try {
    app = await startApp({ profile, env: { DISPLAY: display } });
    const tag = `logout-${Date.now()}`;
    const made = [];
    for (let i = 1; i <= 10; i += 1) {
      const text = `${tag} ${i}`;
      execFileSync('xclip', ['-selection', 'clipboard', '-t', 'UTF8_STRING', '-i'], { input: text, env: { ...process.env, DISPLAY: display }, stdio: ['pipe', 'ignore', 'ignore'] });
      made.push(text);
      await waitFor(() => sql(`SELECT id FROM history WHERE value = ${q(text)}`)[0], { what: `the row of "${text}"`, timeout: 30000 });
    }
    server.kill('SIGTERM');
    const gone = await Promise.race([app.exitPromise, sleep(20000).then(() => null)]);
    assert.ok(gone, 'the program ended with its display');
    const rows = readFile(fileAlone(profile), `SELECT value FROM history WHERE value LIKE ${q(`${tag} %`)} ORDER BY rowid`);
    assert.deepEqual(Array.isArray(rows) ? rows.map((r) => r.value) : rows, made);
  } finally {
    server.kill('SIGKILL');
    if (app && !app.exited) app.child.kill('SIGKILL');
  }
});

// ---- a history file that is not as this version makes it ---------------------------------

test('a history table without note and subtype gets those columns and keeps its rows', async () => {
  const profile = makeProfile();
  mkdirSync(dataDir(profile), { recursive: true });
  historyFile(dbPath(profile), 5, 'id TEXT PRIMARY KEY, type TEXT, [group] TEXT, value TEXT, search TEXT, count INTEGER, width INTEGER, height INTEGER, favorite INTEGER DEFAULT 0, createTime TEXT');
  await withApp(profile, async () => {
    const made = await copies(`columns-${Date.now()}`, 2);
    assert.deepEqual(rowsOf(made[0].split(' ')[0]), made);
    const columns = sql('PRAGMA table_info(history);').map((c) => `${c.name} ${c.type}`);
    assert.ok(columns.includes('note TEXT') && columns.includes('subtype TEXT'), columns.join(', '));
    assert.equal(sql("SELECT COUNT(*) AS n FROM history WHERE id LIKE 'old%'")[0].n, 5);
    assert.deepEqual(readdirSync(dataDir(profile)).filter((f) => f.includes('.damaged')), []);
  });
});

test('a schema entry this SQLite cannot read does not set a readable history aside', async () => {
  const profile = makeProfile();
  mkdirSync(dataDir(profile), { recursive: true });
  historyFile(dbPath(profile), 5);
  // As a newer version might write it: a table whose definition this one cannot parse.
  execFileSync('sqlite3', [
    dbPath(profile),
    "CREATE TABLE later_feature (a); PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = 'CREATE TABLE later_feature (a) WITH LATER OPTIONS' WHERE name = 'later_feature';",
  ]);
  // The sqlite3 tool, as old as this SQLite, reads the file only past that entry too.
  const read = (query) => {
    const out = execFileSync('sqlite3', ['-cmd', '.timeout 5000', '-cmd', 'PRAGMA writable_schema = ON;', '-json', dbPath(profile), query], { encoding: 'utf8' });
    return out.trim() ? JSON.parse(out) : [];
  };
  await withApp(profile, async (app) => {
    const tag = `schema-${Date.now()}`;
    for (let i = 1; i <= 2; i += 1) {
      xclip('UTF8_STRING', `${tag} ${i}`);
      await waitFor(() => read(`SELECT id FROM history WHERE value = ${q(`${tag} ${i}`)}`)[0], { what: `the row of copy ${i}`, timeout: 30000 });
    }
    assert.equal(read("SELECT COUNT(*) AS n FROM history WHERE id LIKE 'old%'")[0].n, 5);
    assert.deepEqual(readdirSync(dataDir(profile)).filter((f) => f.includes('.damaged')), []);
    assert.equal(await app.call('main', `return document.querySelectorAll('[data-testid="notice-history-set-aside"]').length`), 0);
  });
});

/** Overwrites every leaf page of the history table's rows (not its indexes) with bytes that are no page. */
function damageRows(file) {
  const pages = readFile(file, "SELECT pageno FROM dbstat WHERE name = 'history' AND pagetype = 'leaf';");
  assert.ok(Array.isArray(pages) && pages.length > 0, `leaf pages: ${JSON.stringify(pages)}`);
  const fd = openSync(file, 'r+');
  for (const { pageno } of pages) writeSync(fd, randomBytes(4096), 0, 4096, (pageno - 1) * 4096);
  closeSync(fd);
}

test('statements failing as damaged at once set the file aside once; a late request leaves the new, healthy file', async () => {
  const profile = makeProfile();
  // A history the program has opened (its search index made), with rows that can no longer be read.
  mkdirSync(dataDir(profile), { recursive: true });
  historyFile(dbPath(profile), 400);
  await withApp(profile, () => waitFor(() => sql("SELECT name FROM sqlite_master WHERE name = 'history_fts'")[0], { what: 'the search index made' }));
  damageRows(dbPath(profile));

  await withApp(profile, async (app) => {
    const kept = `${dbPath(profile)}.damaged`;
    const tag = `aside-${Date.now()}`;
    await waitFor(() => existsSync(kept), { what: 'the damaged file set aside', timeout: 60000 });
    const before = await copies(tag, 3);
    // The second of two statements that failed together asks after the new file is open.
    const late = await app.invoke('main', 'plugin:sql|close', { db: `sqlite:${dbPath(profile)}`, setAside: true });
    assert.equal(late.ok, false, 'the healthy file stays');
    assert.match(late.error, /is not damaged/);
    const after = await copies(tag, 2, 4);
    assert.deepEqual(rowsOf(tag), [...before, ...after]);
    assert.ok(!existsSync(`${kept}-2`), 'no second file set aside');
    assert.equal(await app.call('main', `return document.querySelectorAll('[data-testid="notice-history-set-aside"]').length`), 1);
  });
});

test('a damaged history in a folder of its own, outside the data folder, is set aside there; the next copies become rows', async () => {
  const folder = join(work, `kept-${Date.now()}`);
  mkdirSync(folder);
  const file = join(folder, DB_NAME);
  writeFileSync(file, randomBytes(64 * 1024));
  const profile = makeProfile({ store: { globalStore: { env: { saveDataDir: folder } } } });
  await withApp(profile, async (app) => {
    await waitFor(() => existsSync(`${file}.damaged`), { what: 'the damaged file set aside', timeout: 60000 });
    const tag = `kept-${Date.now()}`;
    const made = [];
    for (let i = 1; i <= 3; i += 1) {
      made.push(`${tag} ${i}`);
      xclip('UTF8_STRING', made.at(-1));
      await waitFor(() => readFile(file, `SELECT id FROM history WHERE value = ${q(made.at(-1))}`)[0], { what: `the row of "${made.at(-1)}"`, timeout: 30000 });
    }
    const rows = readFile(file, `SELECT value FROM history WHERE value LIKE ${q(`${tag} %`)} ORDER BY rowid`);
    assert.deepEqual(rows.map((r) => r.value), made);
    const told = await waitFor(
      () => app.call('main', `${openNotice('[data-testid="notice-history-set-aside"]')} return n?.innerText ?? null`),
      { what: 'the panel telling where the damaged file is kept' },
    );
    assert.ok(told.includes(`${file}.damaged`), told);
    assert.equal(readdirSync(folder).filter((f) => f.includes('.damaged')).length, 1);
  });
});

// ---- what a page may do with databases ------------------------------------------------------

test('no page sets aside a file outside the data folder, or the history another page opened; capture goes on', async () => {
  const profile = makeProfile();
  const notes = join(profile.base, 'my-notes.txt');
  writeFileSync(notes, 'my notes');
  await withApp(profile, async (app) => {
    const tag = `scope-${Date.now()}`;
    const made = await copies(tag, 1);
    const history = `sqlite:${dbPath(profile)}`;
    const refused = [
      ['agent', { db: `sqlite:${notes}`, setAside: true }, /lies outside the data folder/],
      ['agent', { db: `sqlite:${dataDir(profile)}/../my-notes.txt`, setAside: true }, /lies outside the data folder/],
      ['agent', { db: history, setAside: true }, /was not opened by this page/],
    ];
    for (const [label, args, error] of refused) {
      const r = await app.invoke(label, 'plugin:sql|close', args);
      assert.equal(r.ok, false, JSON.stringify(args));
      assert.match(r.error, error);
    }
    // Opened by the agent page itself, the healthy history still stays.
    assert.ok((await app.invoke('agent', 'plugin:sql|load', { db: history })).ok);
    const own = await app.invoke('agent', 'plugin:sql|close', { db: history, setAside: true });
    assert.match(own.error ?? '', /is not damaged/);
    assert.ok(existsSync(notes));
    assert.deepEqual(readdirSync(dataDir(profile)).filter((f) => f.includes('.damaged')), []);
    made.push(...(await copies(tag, 2, 2)));
    assert.deepEqual(rowsOf(tag), made);
  });
});

test('a page past its bound of open databases is told so; copies and images still become rows', async () => {
  const profile = makeProfile();
  const folder = join(profile.base, 'many');
  mkdirSync(folder);
  await withApp(profile, async (app) => {
    const answers = await app.call(
      'preference',
      `const out = [];
       for (let i = 0; i < 40; i += 1) {
         try { await window.__TERVOX_IPC__.invoke('plugin:sql|load', { db: 'sqlite:${folder}/' + i + '.db' }); out.push('ok'); }
         catch (e) { out.push(String(e)); }
       }
       return out;`,
    );
    const first = answers.findIndex((a) => a !== 'ok');
    assert.ok(first > 0 && first < 40, JSON.stringify(answers));
    assert.match(answers[first], /not loaded: this page holds \d+ open databases, the most a page may hold; close one first/);
    assert.ok(answers.slice(first).every((a) => a !== 'ok'));
    const tag = `bound-${Date.now()}`;
    const made = await copies(tag, 2);
    assert.deepEqual(rowsOf(tag), made);
    const png = join(work, `bound-${Date.now()}.png`);
    execFileSync('convert', ['-size', '40x30', 'xc:#cc3366', png]);
    xclip('image/png', execFileSync('cat', [png]));
    const img = await waitFor(() => sql("SELECT value, width, height FROM history WHERE type = 'image'")[0], { what: 'the image row', timeout: 30000 });
    assert.deepEqual([img.width, img.height], [40, 30]);
  });
});
