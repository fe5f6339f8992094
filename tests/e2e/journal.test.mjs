// The journal of copies waiting for the history, across starts of the real
// program: every copy becomes a row exactly once, whatever the last run left
// (acknowledgements still on their way at an exit, records of a later
// version) and whatever the disk does at the next start (full, then freed).
import { test as nodeTest, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeProfile, sleep, startApp, waitFor } from './harness.mjs';
import { clipboardKit, lockHistory as lockKitHistory, notice, panelUp, q } from './clipboardKit.mjs';

const test = (name, fn) => nodeTest(name, { timeout: 420000 }, fn);

const APP_ID = 'ai.tervox.agent';
const dataDir = (profile) => join(profile.data, APP_ID);
const dbPath = (profile) => join(dataDir(profile), 'Tervox AI Studio.db');
const JOURNAL = 'clipboard-held.journal';

let current;
const kit = clipboardKit('journal', () => current);
const { sql, xclip } = kit;
const mounts = [];
after(() => {
  for (const dir of mounts.reverse()) {
    try {
      execFileSync('umount', ['-l', dir], { stdio: 'ignore' });
    } catch {
      /* gone already */
    }
  }
  kit.end();
});

const rowsOf = (tag) => sql(`SELECT value, createTime FROM history WHERE value LIKE ${q(`${tag}%`)} ORDER BY rowid`);

const lockHistory = (profile) => lockKitHistory(dbPath(profile));

async function withApp(profile, fn) {
  current = profile;
  const app = await startApp({ profile });
  try {
    return await fn(app);
  } catch (e) {
    console.log(app.stdout.slice(-4000), app.stderr.slice(-2000));
    throw e;
  } finally {
    await app.stop();
  }
}

/** Waits until nothing is held for the history any more (every copy a row). */
const nothingHeld = (app) =>
  waitFor(async () => {
    const r = await app.invoke('main', 'plugin:mor-clipboard|held_changes');
    return r.ok && r.value.changes.length === 0;
  }, { what: 'every held copy written', timeout: 60000 });

// One record of the journal as any build writes it: its kind, the length of
// its body, the body.
function record(kind, body) {
  const head = Buffer.alloc(9);
  head.write(kind, 0, 'latin1');
  head.writeBigUInt64LE(BigInt(body.length), 1);
  return Buffer.concat([head, body]);
}

/** A change record; `formats` as [journal number, bytes]. */
function changeRecord(seq, time, formats) {
  const meta = Buffer.alloc(24);
  meta.writeBigUInt64LE(BigInt(seq), 0);
  meta.writeDoubleLE(time, 8);
  meta.writeUInt32LE(formats.reduce((mask, [n]) => (mask | (1 << n)) >>> 0, 0), 16);
  meta.writeUInt32LE(formats.length, 20);
  const parts = [meta];
  for (const [n, bytes] of formats) {
    const head = Buffer.alloc(13);
    head.writeUInt8(n, 0);
    head.writeInt32LE(-1, 1);
    head.writeBigUInt64LE(BigInt(bytes.length), 5);
    parts.push(head, bytes);
  }
  return record('C', Buffer.concat(parts));
}

const textChange = (seq, time, text) => changeRecord(seq, time, [[0, Buffer.from(text, 'utf8')]]);

test('an ordinary exit right after sixty copies became rows, then a start while another program locks the history: sixty rows, none twice', async () => {
  const profile = makeProfile();
  const tag = `exit-acks-${Date.now()}`;
  current = profile;
  const app = await startApp({ profile });
  let release;
  try {
    await panelUp(app);
    xclip('UTF8_STRING', `${tag} first`);
    await waitFor(() => rowsOf(tag).length === 1, { what: 'the first row', timeout: 30000 });
    // The copies wait behind another program's lock: the page's insert of
    // them waits in the database's busy handler (5 s a try, then a pause).
    // More than the panel's first page of the list, so that the next start
    // cannot tell them all by what it lists.
    release = await lockHistory(profile);
    const started = Date.now();
    for (let i = 2; i <= 60; i += 1) {
      xclip('UTF8_STRING', `${tag} ${i}`);
      await sleep(100);
    }
    await waitFor(async () => {
      const r = await app.invoke('main', 'plugin:mor-clipboard|held_changes');
      return r.ok && r.value.changes.length === 59;
    }, { what: 'the copies held' });
    // Into the third try (after 5 s, a pause of 1 s, 5 s, a pause of 2 s),
    // which holds them all; then the page is kept busy
    // for a moment while the lock goes and their rows are written, so that
    // their acknowledgement is on its way when the exit comes.
    await sleep(Math.max(0, started + 14000 - Date.now()));
    const busy = app.call('main', 'const t = Date.now(); while (Date.now() - t < 1200) {} return true;').catch(() => null);
    await sleep(100);
    await release();
    release = undefined;
    await waitFor(() => rowsOf(tag).length >= 60, { what: 'sixty rows', timeout: 10000, interval: 10 });
    process.kill(app.child.pid, 'SIGTERM');
    const gone = await Promise.race([app.exitPromise, sleep(20000).then(() => null)]);
    assert.deepEqual(gone, { code: 0, signal: null });
    await busy;
  } finally {
    await release?.();
    await app.stop();
  }
  assert.equal(rowsOf(tag).length, 60);
  const lock = await lockHistory(profile);
  let released = false;
  try {
    await withApp(profile, async (again) => {
      await sleep(15000);
      await lock();
      released = true;
      await panelUp(again);
      await nothingHeld(again);
      // The drain's next try after the lock comes within its pauses.
      await sleep(3000);
      const rows = rowsOf(tag);
      assert.equal(rows.length, 60, `rows: ${rows.map((r) => r.value).join(', ')}`);
      assert.equal(new Set(rows.map((r) => r.value)).size, 60);
      // The exit waited for their acknowledgements: nothing was left to take up.
      assert.equal(await notice(again, 'notice-copies-restored'), null);
    });
  } finally {
    if (!released) await lock();
  }
});

test('a journal holding records this version does not know between known changes: every known change restored, in order', async () => {
  const profile = makeProfile();
  const tag = `unknown-${Date.now()}`;
  // A first start makes the history; the journal is laid beside it while the program is gone.
  await withApp(profile, panelUp);
  const at = Date.now() - 120000;
  const journal = Buffer.concat([
    textChange(1, at, `${tag} one`),
    record('Z', Buffer.from('a kind of record of a later version')),
    changeRecord(2, at + 1000, [[9, Buffer.from('a format of a later version')]]),
    record('V', Buffer.from([7, 0, 0, 0])),
    textChange(3, at + 2000, `${tag} three`),
    changeRecord(4, at + 3000, [[0, Buffer.from(`${tag} four`)], [9, Buffer.from('beside it, a format of a later version')]]),
  ]);
  writeFileSync(join(dataDir(profile), JOURNAL), journal);
  await withApp(profile, async (app) => {
    await panelUp(app);
    await waitFor(() => rowsOf(tag).length >= 3, { what: 'the three known changes as rows', timeout: 60000 });
    await nothingHeld(app);
    assert.deepEqual(rowsOf(tag).map((r) => r.value), [`${tag} one`, `${tag} three`, `${tag} four`]);
    const told = await waitFor(() => notice(app, 'notice-copies-restored'), { what: 'the panel saying they are saved' });
    assert.equal(told.count, 3);
  });
});

/** A tmpfs of `mb` MiB over `dir`; false where this user may not mount. */
function mountSmall(dir, mb) {
  mkdirSync(dir, { recursive: true });
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', `size=${mb}m`, 'tmpfs', dir], { stdio: 'pipe' });
  } catch {
    return false;
  }
  mounts.push(dir);
  return true;
}

/** Fills the file system of `dir` to the last byte. */
function fill(dir) {
  const file = join(dir, 'filler');
  try {
    execFileSync('dd', ['if=/dev/zero', `of=${file}`, 'bs=64k'], { stdio: 'ignore' });
  } catch {
    /* stops at ENOSPC, as wanted */
  }
  return () => rmSync(file, { force: true });
}

test('a disk full at start, then freed, then two restarts: every copy a row exactly once, and the panel tells while copies are in memory only', async (t) => {
  const profile = makeProfile();
  if (!mountSmall(profile.data, 256) || !mountSmall(profile.cache, 64)) {
    t.skip('this user may not mount a small file system');
    return;
  }
  const tag = `full-${Date.now()}`;
  // A run ends (kill -9) with three copies waiting behind another program's lock.
  current = profile;
  const first = await startApp({ profile });
  let release;
  try {
    await panelUp(first);
    xclip('UTF8_STRING', `${tag} first`);
    await waitFor(() => rowsOf(tag).length === 1, { what: 'the first row', timeout: 30000 });
    release = await lockHistory(profile);
    for (let i = 1; i <= 3; i += 1) {
      xclip('UTF8_STRING', `${tag} waiting ${i}`);
      await sleep(400);
    }
    await waitFor(async () => {
      const r = await first.invoke('main', 'plugin:mor-clipboard|held_changes');
      return r.ok && r.value.changes.length === 3;
    }, { what: 'three copies held' });
    process.kill(first.child.pid, 'SIGKILL');
    await first.exitPromise;
  } finally {
    await first.stop();
    await release?.();
  }
  assert.ok(existsSync(join(dataDir(profile), JOURNAL)));
  // The next start finds both folders full.
  const freeData = fill(profile.data);
  const freeCache = fill(profile.cache);
  await withApp(profile, async (app) => {
    await panelUp(app);
    await waitFor(() => notice(app, 'notice-copies-memory-only'), { what: 'the panel saying copies are in memory only', timeout: 30000 });
    xclip('UTF8_STRING', `${tag} while full`);
    await sleep(1000);
    freeData();
    freeCache();
    await waitFor(async () => !(await notice(app, 'notice-copies-memory-only')), { what: 'the notice gone once the disk takes them', timeout: 30000 });
    await waitFor(() => rowsOf(tag).length >= 5, { what: 'every copy a row', timeout: 60000 });
    await nothingHeld(app);
  });
  const expected = [`${tag} first`, `${tag} waiting 1`, `${tag} waiting 2`, `${tag} waiting 3`, `${tag} while full`];
  for (let round = 1; round <= 2; round += 1) {
    await withApp(profile, async (app) => {
      await panelUp(app);
      await nothingHeld(app);
      await sleep(2000);
      assert.equal(await notice(app, 'notice-copies-restored'), null, `round ${round}: nothing left to take up`);
    });
    const rows = rowsOf(tag).map((r) => r.value);
    assert.deepEqual([...rows].sort(), [...expected].sort(), `round ${round}`);
  }
});
