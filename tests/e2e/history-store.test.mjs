// The history database when something goes wrong around it, in the real
// program: a page that dies inside a transaction, a lock another program
// holds, a damaged history file, and a data folder that is full or read-only
// when the program starts. In every case each copy made becomes a row, in
// the order of the copies, and the user and the log are told what is wrong.
import { test as nodeTest, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, truncateSync, writeFileSync } from 'node:fs';
import { randomBytes } from 'node:crypto';
import { join } from 'node:path';
import { makeProfile, startApp, waitFor, sleep } from './harness.mjs';
import { canWrite, clipboardKit, q } from './clipboardKit.mjs';
import { openNotice } from './panelKit.mjs';

const test = (name, options, fn) => nodeTest(name, { timeout: 240000, ...(fn ? options : {}) }, fn ?? options);

const APP_ID = 'ai.tervox.agent';
const DB_NAME = 'Tervox AI Studio.db';
const dataDir = (profile) => join(profile.data, APP_ID);
const dbPath = (profile) => join(dataDir(profile), DB_NAME);

let current;
const kit = clipboardKit('store', () => current);
const { sql, xclip } = kit;
after(() => kit.end());

// The pace of a user's copies while the history cannot be written: nothing
// on screen says when a copy was taken, so they come a second apart.
const COPY_PACE_MS = 1000;

const notice = (app, id) => app.call('main', `${openNotice(`[data-testid="${id}"]`)} return n ? { text: n.innerText, fault: n.dataset.fault ?? null } : null`);
const waitNotice = (app, id, what, timeout = 30000) => waitFor(() => notice(app, id), { what, timeout });

/** The tagged texts in the order their rows were made. */
const rowsOf = (tag) => sql(`SELECT value FROM history WHERE value LIKE ${q(`${tag} %`)} ORDER BY rowid`).map((r) => r.value);

/** Every copy became a row, in the order of the copies. */
async function assertAllRows(tag, copies, timeout = 60000) {
  try {
    await waitFor(() => rowsOf(tag).length >= copies.length, { what: `rows of ${copies.length} copies`, timeout });
  } catch {
    /* the comparison below says which are missing */
  }
  assert.deepEqual(rowsOf(tag), copies);
}

/** One copy by another program, waited for until its row is there. */
async function copyAndWaitRow(text) {
  xclip('UTF8_STRING', text);
  await waitFor(() => sql(`SELECT id FROM history WHERE value = ${q(text)}`)[0], { what: `the row of "${text}"` });
}

/** Copies made one after another at the user's pace; answers their texts. */
async function copiesAtPace(tag, n) {
  const made = [];
  for (let i = 1; i <= n; i += 1) {
    const text = `${tag} ${i}`;
    xclip('UTF8_STRING', text);
    made.push(text);
    await sleep(COPY_PACE_MS);
  }
  return made;
}

function webProcesses(app) {
  try {
    return execFileSync('pgrep', ['-P', String(app.child.pid), '-f', 'WebKitWebProcess'], { encoding: 'utf8' }).split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

async function withApp(profile, fn, env = {}) {
  current = profile;
  const app = await startApp({ profile, env });
  try {
    await fn(app);
    assert.equal(app.exited, null, app.stderr);
  } finally {
    await app.stop();
  }
}

// ---- a page that dies inside a transaction ------------------------------------------

test('a page killed inside a transaction leaves no lock behind: the next copies become rows', async () => {
  await withApp(makeProfile(), async (app) => {
    const tag = `txn-${Date.now()}`;
    await copyAndWaitRow(`${tag} 0`);
    const begun = await app.invoke('main', 'plugin:sql|execute', { db: `sqlite:${dbPath(current)}`, query: 'BEGIN IMMEDIATE;', values: [] });
    assert.ok(begun.ok, begun.error);
    const killed = webProcesses(app);
    assert.ok(killed.length, 'a page process');
    for (const pid of killed) process.kill(Number(pid), 'SIGKILL');
    await waitFor(() => !webProcesses(app).some((p) => killed.includes(p)), { what: 'the page processes gone' });
    // The panel is back once it lists the row made before.
    await waitFor(
      () => app.call('main', `return [...document.querySelectorAll('[data-entry-id]')].some((e) => e.innerText.includes(${JSON.stringify(`${tag} 0`)}))`).catch(() => false),
      { what: 'the panel loaded again', timeout: 90000 },
    );
    const copies = [`${tag} 0`];
    for (let i = 1; i <= 3; i += 1) {
      copies.push(`${tag} ${i}`);
      await copyAndWaitRow(`${tag} ${i}`).catch(() => {});
    }
    await assertAllRows(tag, copies);
  });
});

// ---- a lock another program holds ---------------------------------------------------

test('a lock held 20 s by another program: the copies wait, the panel and the log say why, and all are written after', async () => {
  await withApp(makeProfile(), async (app) => {
    const tag = `lock-${Date.now()}`;
    await copyAndWaitRow(`${tag} 0`);
    const holder = spawn('sqlite3', [dbPath(current)], { stdio: ['pipe', 'ignore', 'ignore'] });
    holder.stdin.write('BEGIN EXCLUSIVE;\n');
    await waitFor(() => !canWrite(dbPath(current)), { what: 'the other program holding the lock' });
    const lockedAt = Date.now();
    let copies;
    try {
      copies = [`${tag} 0`, ...(await copiesAtPace(tag, 5))];
      const shown = await waitNotice(app, 'notice-history-write', 'the panel saying copies wait');
      assert.equal(shown.fault, 'busy');
      assert.ok(shown.text.includes(dbPath(current)), shown.text);
      assert.match(app.stdout, /history cannot be written, the database is locked by another program/);
      await sleep(Math.max(0, 20000 - (Date.now() - lockedAt)));
    } finally {
      holder.stdin.end('COMMIT;\n');
      await new Promise((r) => holder.once('exit', r));
    }
    await assertAllRows(tag, copies);
    await waitFor(async () => (await notice(app, 'notice-history-write')) === null, { what: 'the notice gone' });
  });
});

// ---- a damaged history file ---------------------------------------------------------

/** A history of this program's shape with `n` rows of some size, made by the sqlite3 tool. */
function historyFile(file, n) {
  const rows = Array.from({ length: n }, (_, i) => `('old${i}', 'text', 'text', printf('%.2000c', 'x') || ${i}, 'old', 2000, 0, '2025-01-01 00:00:00')`).join(',');
  execFileSync('sqlite3', [
    file,
    `CREATE TABLE history (id TEXT PRIMARY KEY, type TEXT, [group] TEXT, value TEXT, search TEXT, count INTEGER, width INTEGER, height INTEGER, favorite INTEGER DEFAULT 0, createTime TEXT, note TEXT, subtype TEXT);
     CREATE INDEX idx_history_createTime ON history (createTime DESC);
     INSERT INTO history (id, type, [group], value, search, count, favorite, createTime) VALUES ${rows};`,
  ]);
}

/** What the sqlite3 tool reads of a file, or its complaint. */
function readWithTool(file, query) {
  try {
    return execFileSync('sqlite3', [file, query], { encoding: 'utf8', stdio: 'pipe' }).trim();
  } catch (e) {
    return `failed: ${String(e.stderr).trim()}`;
  }
}

// Each kind of damage, and how to tell that the file kept aside is still
// the one that was there (opening it may have rewritten a database's header).
const DAMAGED = [
  {
    name: 'random bytes',
    make: (file) => {
      const bytes = randomBytes(64 * 1024);
      writeFileSync(file, bytes);
      return (kept) => assert.ok(readFileSync(kept).equals(bytes), 'the random bytes kept as they were');
    },
  },
  {
    name: 'a file cut in half',
    make: (file) => {
      historyFile(file, 400);
      const size = Math.floor(statSync(file).size / 2);
      truncateSync(file, size);
      assert.notEqual(readWithTool(file, 'PRAGMA integrity_check;'), 'ok', 'the cut file is damaged');
      return (kept) => assert.equal(statSync(kept).size, size, 'the cut file kept whole');
    },
  },
  {
    name: 'another program’s history table',
    make: (file) => {
      readWithTool(file, "CREATE TABLE history (url TEXT, title TEXT, visits INTEGER); INSERT INTO history VALUES ('https://example.com', 'Example', 3);");
      return (kept) => assert.equal(readWithTool(kept, 'SELECT url FROM history;'), 'https://example.com');
    },
  },
  {
    name: 'a folder in its place',
    make: (file) => {
      mkdirSync(file);
      writeFileSync(join(file, 'inside'), 'kept');
      return (kept) => assert.equal(readFileSync(join(kept, 'inside'), 'utf8'), 'kept');
    },
  },
];

for (const { name, make } of DAMAGED) {
  test(`a damaged history file (${name}) is set aside, the user is told once, and capture goes on in a new file`, async () => {
    const profile = makeProfile();
    mkdirSync(dataDir(profile), { recursive: true });
    const assertKept = make(dbPath(profile));
    await withApp(profile, async (app) => {
      const tag = `damaged-${Date.now()}`;
      const copies = [];
      for (let i = 1; i <= 3; i += 1) {
        copies.push(`${tag} ${i}`);
        await copyAndWaitRow(`${tag} ${i}`).catch(() => {});
      }
      await assertAllRows(tag, copies);
      const kept = `${dbPath(profile)}.damaged`;
      assert.ok(existsSync(kept), `kept as ${kept}: ${readdirSync(dataDir(profile)).join(', ')}`);
      assertKept(kept);
      const shown = await waitNotice(app, 'notice-history-set-aside', 'the user told');
      assert.ok(shown.text.includes(kept), shown.text);
      assert.match(app.stdout, /was damaged .*kept as/);
      assert.equal(await app.call('main', `return document.querySelectorAll('[data-testid="notice-history-set-aside"]').length`), 1);
    });
  });
}

// ---- a data folder full or read-only at start ---------------------------------------

/** A small file system of its own for the profile's data, or the reason there is none. */
function mountData(profile, size) {
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', `size=${size}`, 'tmpfs', profile.data], { stdio: 'pipe' });
    return null;
  } catch (e) {
    return `cannot mount a file system for the data folder (${String(e.stderr ?? e.message).trim()}): the test needs to run as root`;
  }
}
const unmount = (profile) => execFileSync('umount', ['-l', profile.data], { stdio: 'ignore' });

/** Fills the file system that holds `dir` to the last byte. */
function fill(dir) {
  const filler = join(dir, 'filler');
  try {
    execFileSync('dd', ['if=/dev/zero', `of=${filler}`, 'bs=4k'], { stdio: 'ignore' });
  } catch {
    /* stops when the disk is full */
  }
  return filler;
}

test('a data folder full at start: windows come up, the user is told, and writing resumes by itself once there is space', async (t) => {
  const profile = makeProfile();
  const skip = mountData(profile, '256k');
  if (skip) return t.skip(skip);
  try {
    mkdirSync(dataDir(profile), { recursive: true });
    const filler = fill(profile.data);
    await withApp(profile, async (app) => {
      const tag = `full-${Date.now()}`;
      const copies = await copiesAtPace(tag, 2);
      const shown = await waitNotice(app, 'notice-history-write', 'the panel saying the disk is full');
      assert.equal(shown.fault, 'full');
      assert.ok(shown.text.includes(dbPath(profile)), shown.text);
      assert.match(app.stdout, /history cannot be written, the disk is full/);
      rmSync(filler);
      copies.push(`${tag} 3`);
      xclip('UTF8_STRING', `${tag} 3`);
      await assertAllRows(tag, copies);
    });
  } finally {
    unmount(profile);
  }
});

test('a data folder read-only at start: windows come up, the log goes to standard error, and writing resumes once it is writable', async (t) => {
  const profile = makeProfile();
  const skip = mountData(profile, '16m');
  if (skip) return t.skip(skip);
  try {
    mkdirSync(dataDir(profile), { recursive: true });
    execFileSync('mount', ['-o', 'remount,ro', profile.data]);
    await withApp(profile, async (app) => {
      assert.match(app.stderr, /cannot create log folder .*the log goes to standard error/);
      const tag = `readonly-${Date.now()}`;
      const copies = await copiesAtPace(tag, 2);
      const shown = await waitNotice(app, 'notice-history-write', 'the panel saying the folder cannot be written');
      assert.equal(shown.fault, 'readonly');
      assert.ok(shown.text.includes(dbPath(profile)), shown.text);
      execFileSync('mount', ['-o', 'remount,rw', profile.data]);
      copies.push(`${tag} 3`);
      xclip('UTF8_STRING', `${tag} 3`);
      await assertAllRows(tag, copies);
    });
  } finally {
    unmount(profile);
  }
});
