// No copy holds back the ones after it, and none that was read is lost: a
// copy too long for one call, HTML with its text too long, images copied
// while the data folder is full, more copies than can be held while another
// program locks the history, a quit and a kill -9 with copies waiting, and
// another page trying to let a held copy go. In the real program, with xclip
// and the fixtures as the other programs.
import { test as nodeTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { makeProfile, popupMenuShown, sleep, startApp, trayIcon, waitFor, waitForTrayHost, x } from './harness.mjs';
import { clipboardKit, lockHistory as lockKitHistory, notice, panelUp, q } from './clipboardKit.mjs';

const test = (name, fn) => nodeTest(name, { timeout: 420000 }, fn);

// Bounds, not speed checks: tens of megabytes cross the X server, the page
// and SQLite in tens of seconds on a loaded machine (40 s seen at load 50).
const LONG_COPY_MS = 180000;

const APP_ID = 'ai.tervox.agent';
const dataDir = (profile) => join(profile.data, APP_ID);
const dbPath = (profile) => join(dataDir(profile), 'Tervox AI Studio.db');

let current;
const kit = clipboardKit('never-stops', () => current);
const { sql, xclip, ownClipboard } = kit;
let trayer;
before(async () => {
  trayer = spawn('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'pixel', '--width', '120',
    '--heighttype', 'pixel', '--height', '32', '--transparent', 'false'], { stdio: 'ignore' });
  await waitForTrayHost();
});
after(() => {
  trayer?.kill();
  kit.end();
});

// What one insert call carries at most of a row's texts: the call bound
// (TERVOX_MAX_CALL_MB, 48 by default) less the room for the rest of the call.
const ROW_TEXT_LIMIT = 48 * 2 ** 20 - 64 * 1024;

const rowsOf = (tag) =>
  sql(`SELECT substr(value, 1, 80) AS start, type, subtype, count, length(value) AS length, createTime FROM history WHERE search LIKE ${q(`${tag}%`)} ORDER BY rowid`);

async function withApp(profile, fn, env = {}) {
  current = profile;
  const app = await startApp({ profile, env });
  try {
    await fn(app);
  } catch (e) {
    // What the program said, for a case that failed.
    console.log(app.stdout.slice(-4000), app.stderr.slice(-2000));
    throw e;
  } finally {
    await app.stop();
  }
}

/** Another program holds the history's write lock until `release()`. */
const lockHistory = (profile) => lockKitHistory(dbPath(profile));

/**
 * Waits until the listener has read the last copy (it is held, or already a
 * row): reading tens of megabytes from another program takes seconds on a
 * loaded machine, and a copy made meanwhile would replace it unread.
 */
async function readByListener(app, tag) {
  await waitFor(async () => {
    const r = await app.invoke('main', 'plugin:mor-clipboard|held_changes');
    return (r.ok && r.value.changes.length > 0) || rowsOf(tag).length > 0;
  }, { what: 'the long copy read', timeout: LONG_COPY_MS, interval: 20 });
}

/**
 * Copies with `copy` and answers once the program holds the copy, read
 * whatever becomes of it: while the history cannot be written, only native
 * code says it took a copy before the next one replaced it.
 */
async function copyHeld(app, copy) {
  const newest = async () => (await app.invoke('main', 'plugin:mor-clipboard|held_changes')).value?.changes?.at(-1)?.seq ?? 0;
  const before = await newest();
  copy();
  await waitFor(async () => (await newest()) > before, { what: 'the copy held', timeout: LONG_COPY_MS });
}

async function firstRow(tag) {
  xclip('UTF8_STRING', `${tag} first`);
  await waitFor(() => rowsOf(tag).length === 1, { what: 'the first row', timeout: 30000 });
}

test('a copy too long for one call, then three short ones: four rows in order, the long one cut and said', async () => {
  await withApp(makeProfile(), async (app) => {
    await panelUp(app);
    const tag = `long-${Date.now()}`;
    const long = `${tag} ` + 'x'.repeat(62914560 - tag.length - 1);
    xclip('UTF8_STRING', long);
    await readByListener(app, tag);
    const shorts = [1, 2, 3].map((i) => `${tag} short ${i}`);
    for (const text of shorts) xclip('UTF8_STRING', text);
    await waitFor(() => rowsOf(tag).length >= 4, { what: 'four rows', timeout: LONG_COPY_MS });
    const rows = rowsOf(tag);
    assert.deepEqual(rows.map((r) => r.start.slice(0, tag.length + 8)), [long.slice(0, tag.length + 8), ...shorts]);
    assert.deepEqual([rows[0].subtype, rows[0].count, rows[0].length], ['cut', 62914560, ROW_TEXT_LIMIT]);
    assert.deepEqual(rows.slice(1).map((r) => r.subtype), [null, null, null]);
    const said = await waitFor(() => app.call('main', `return document.querySelector('[data-testid="card-cut"]')?.textContent`), { what: 'the card saying it was cut' });
    assert.equal(said.replace(/[\u2066\u2069]/g, ''), 'נשמרו 47.94 MB מתוך 60 MB'); // the interface's language here is Hebrew
    assert.equal(await notice(app, 'notice-copy-given-up'), null);
  });
});

test('HTML whose text makes it too long for one call: a row, cut and said, and the next copy after it', async () => {
  await withApp(makeProfile(), async (app) => {
    await panelUp(app);
    const tag = `html-${Date.now()}`;
    // Together past the call bound, each well under it.
    const text = `${tag} ` + 't'.repeat(29 * 2 ** 20);
    const html = `<p>${tag}</p>` + '<b>h</b>'.repeat(3 * 2 ** 20);
    await ownClipboard([['text/html', html], ['UTF8_STRING', text]]);
    await readByListener(app, tag);
    xclip('UTF8_STRING', `${tag} after`);
    await waitFor(() => rowsOf(tag).length >= 2, { what: 'two rows', timeout: LONG_COPY_MS });
    const rows = rowsOf(tag);
    assert.deepEqual(rows.map((r) => [r.type, r.subtype]), [['html', 'cut'], ['text', null]]);
    assert.equal(rows[0].count, text.length);
    assert.ok(rows[0].start.startsWith(`<p>${tag}</p>`), rows[0].start);
    assert.equal(rows[1].start, `${tag} after`);
  });
});

/** A small file system of its own for the profile's data, or the reason there is none. */
function mountData(profile, size) {
  try {
    mkdirSync(profile.data, { recursive: true });
    execFileSync('mount', ['-t', 'tmpfs', '-o', `size=${size}`, 'tmpfs', profile.data], { stdio: 'pipe' });
    return null;
  } catch (e) {
    return `cannot mount a file system for the data folder (${String(e.stderr ?? e.message).trim()}): the test needs to run as root`;
  }
}

test('images copied while the data folder is full all become rows once there is space', async (t) => {
  const profile = makeProfile();
  const skip = mountData(profile, '16m');
  if (skip) return t.skip(skip);
  try {
    await withApp(profile, async (app) => {
      await panelUp(app);
      const tag = `full-${Date.now()}`;
      await firstRow(tag);
      const filler = join(profile.data, 'filler');
      try {
        execFileSync('dd', ['if=/dev/zero', `of=${filler}`, 'bs=4k'], { stdio: 'ignore' });
      } catch {
        /* stops when the disk is full */
      }
      const widths = [31, 32, 33];
      for (const w of widths) {
        const png = execFileSync('convert', ['-size', `${w}x20`, `xc:rgb(${w * 5},40,90)`, 'png:-']);
        await copyHeld(app, () => xclip('image/png', png));
      }
      // The images' files cannot be written: the copies wait, none is let go.
      await sleep(3000);
      assert.equal(sql("SELECT COUNT(*) AS n FROM history WHERE type = 'image'")[0].n, 0);
      rmSync(filler);
      await waitFor(() => sql("SELECT COUNT(*) AS n FROM history WHERE type = 'image'")[0].n >= 3, { what: 'three image rows', timeout: 60000 });
      assert.deepEqual(sql("SELECT width FROM history WHERE type = 'image' ORDER BY rowid").map((r) => r.width), widths);
    });
  } finally {
    execFileSync('umount', ['-l', profile.data], { stdio: 'ignore' });
  }
});

test('more copies than can be held while the history is locked: the panel says how many were let go', async () => {
  await withApp(makeProfile(), async (app) => {
    await panelUp(app);
    const tag = `bound-${Date.now()}`;
    await firstRow(tag);
    const release = await lockHistory(current);
    try {
      // The held bound is 128 MiB by default: the third of these pushes the first out.
      for (let i = 1; i <= 3; i += 1) {
        await copyHeld(app, () => xclip('UTF8_STRING', `${tag} ${i} ` + String(i).repeat(50 * 2 ** 20)));
      }
      const shown = await waitFor(() => notice(app, 'notice-copies-let-go'), { what: 'the panel saying copies were let go', timeout: LONG_COPY_MS });
      assert.equal(shown.count, 1);
      assert.match(shown.text, /העתקה אחת אבדה לפני שנשמרה/); // the interface's language here is Hebrew
      assert.match(app.stdout, /1 clipboard change\(s\) were let go before the history/);
    } finally {
      await release();
    }
    const starts = () => rowsOf(tag).map((r) => r.start.split(' ').slice(0, 2).join(' '));
    await waitFor(() => starts().includes(`${tag} 3`), { what: 'the rows of the copies still held', timeout: LONG_COPY_MS });
    // The copy let go is a row only where the page's call for it already
    // carried its text; every copy still held is one, in order, none twice.
    const rows = starts();
    assert.deepEqual(rows.filter((r) => r !== `${tag} 1`), [`${tag} first`, `${tag} 2`, `${tag} 3`]);
    assert.ok(rows.length <= 4 && (rows.length === 3 || rows[1] === `${tag} 1`), rows.join(', '));
  });
});

/** Right-clicks the tray icon and picks Exit. */
async function exitFromTray(app) {
  const icon = await waitFor(() => trayIcon(), { what: 'the icon in the tray host' });
  x('xdotool', ['mousemove', String(icon.x), String(icon.y), 'click', '3']);
  await waitFor(popupMenuShown, { what: 'the tray menu' });
  x('xdotool', ['key', 'Down', 'Down', 'Down', 'Return']);
  const gone = await Promise.race([app.exitPromise, sleep(20000).then(() => null)]);
  assert.deepEqual(gone, { code: 0, signal: null });
}

test('a tray Exit while another program locks the history and five copies wait: the next start writes them, in order, with their own times', async () => {
  const profile = makeProfile();
  const tag = `exit-${Date.now()}`;
  let release;
  const copies = [];
  try {
    await withApp(profile, async (app) => {
      await panelUp(app);
      await firstRow(tag);
      release = await lockHistory(profile);
      for (let i = 1; i <= 5; i += 1) {
        copies.push({ text: `${tag} ${i}`, at: Date.now() });
        await copyHeld(app, () => xclip('UTF8_STRING', `${tag} ${i}`));
      }
      await waitFor(() => notice(app, 'notice-history-write'), { what: 'the panel saying copies wait' });
      await exitFromTray(app);
    });
  } finally {
    await release?.();
  }
  await sleep(1500); // the next start's times are later than every copy's
  await withApp(profile, async (app) => {
    await panelUp(app);
    await waitFor(() => rowsOf(tag).length >= 6, { what: 'the five rows', timeout: 60000 });
    const rows = rowsOf(tag);
    assert.deepEqual(rows.map((r) => r.start), [`${tag} first`, ...copies.map((c) => c.text)]);
    const second = (ms) => {
      const d = new Date(ms);
      const p = (n) => String(n).padStart(2, '0');
      return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())} ${p(d.getHours())}:${p(d.getMinutes())}:${p(d.getSeconds())}`;
    };
    rows.slice(1).forEach((r, i) => {
      const at = copies[i].at;
      assert.ok([second(at - 1000), second(at), second(at + 1000)].includes(r.createTime), `${r.createTime} for a copy at ${second(at)}`);
    });
    const told = await waitFor(() => notice(app, 'notice-copies-restored'), { what: 'the panel saying they were taken up' });
    assert.equal(told.count, 5);
  });
});

// The X11 listener can miss a copy replaced before it is read; it logs each.
const LOST_COPY = 'a clipboard change could not be read';

test('a kill -9 in the middle of a burst 5 ms apart: after a restart every copy read before it is a row, in order, none twice', async () => {
  const profile = makeProfile();
  const tag = `kill-${Date.now()}`;
  const made = [];
  let killedAt = 0;
  let lost = 0;
  current = profile;
  const app = await startApp({ profile });
  try {
    await panelUp(app);
    await firstRow(tag);
    for (let i = 1; i <= 120; i += 1) {
      await ownClipboard([['UTF8_STRING', `${tag} ${i}`]]);
      made.push({ i, at: Date.now() });
      await sleep(5); // the pace of the burst under test
      if (i === 80) {
        killedAt = Date.now();
        process.kill(app.child.pid, 'SIGKILL');
        break;
      }
    }
    await app.exitPromise;
    lost = app.stdout.split(LOST_COPY).length - 1;
  } finally {
    await app.stop();
  }
  // What reached the listener in the last moments before the kill may not
  // have been read: copies made within this much of it are not counted on.
  const MOMENT_MS = 250;
  await withApp(profile, async (again) => {
    await panelUp(again);
    const expected = made.filter((m) => m.at < killedAt - MOMENT_MS).map((m) => m.i);
    await waitFor(() => expected.every((i) => rowsOf(`${tag} ${i}`).length > 0), { what: 'the rows of the copies read before the kill', timeout: 60000 }).catch(() => {});
    const numbers = rowsOf(tag).slice(1).map((r) => Number(r.start.split(' ')[1]));
    assert.equal(new Set(numbers).size, numbers.length, 'no copy twice');
    assert.deepEqual(numbers, [...numbers].sort((a, b) => a - b), 'rows in the order copied');
    const missing = expected.filter((i) => !numbers.includes(i));
    assert.ok(missing.length <= lost, `copies ${missing.join(',')} read before the kill are missing (${lost} losses logged)`);
    assert.equal(sql('PRAGMA integrity_check')[0].integrity_check, 'ok');
  });
});

test('another page cannot let a held copy go: ack_change and ack_changes from the agent window are refused and the copy becomes a row', async () => {
  await withApp(makeProfile(), async (app) => {
    await panelUp(app);
    const tag = `ack-${Date.now()}`;
    await firstRow(tag);
    const release = await lockHistory(current);
    try {
      xclip('UTF8_STRING', `${tag} held`);
      const held = await waitFor(async () => {
        const r = await app.invoke('main', 'plugin:mor-clipboard|held_changes');
        return r.ok && r.value.changes.length > 0 ? r.value.changes : null;
      }, { what: 'the copy held' });
      const seq = held.at(-1).seq;
      for (const [command, args] of [['ack_change', { seq }], ['ack_changes', { seqs: [seq] }]]) {
        const refused = await app.invoke('agent', `plugin:mor-clipboard|${command}`, args);
        assert.equal(refused.ok, false, command);
        assert.match(refused.error, new RegExp(`plugin:mor-clipboard\\|${command} not allowed`));
      }
      assert.equal((await app.invoke('agent', 'plugin:mor-clipboard|held_changes')).ok, false);
    } finally {
      await release();
    }
    await waitFor(() => rowsOf(tag).length >= 2, { what: 'the held copy a row', timeout: 60000 });
    assert.deepEqual(rowsOf(tag).map((r) => r.start), [`${tag} first`, `${tag} held`]);
  });
});
