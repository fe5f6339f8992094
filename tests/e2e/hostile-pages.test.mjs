// A page that does more than its own job, in the real program: script run
// in one window's page as a faulty or subverted page would run it. Each case
// is refused, or its effect ends with the window or page that caused it,
// while the user's copies and shortcuts go on working.
import { test as nodeTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { makeProfile, pageProcessOf, sleep, waitFor, windowInfo, x } from './harness.mjs';
import { startSignedIn } from './studioKit.mjs';
import { clipboardKit, q } from './clipboardKit.mjs';

// A bound for a loaded machine, where each window takes seconds to show.
const test = (name, fn) => nodeTest(name, { timeout: 240000 }, fn);

const profile = makeProfile();
const kit = clipboardKit('hostile-pages', () => profile);
const { dbFile, sql, xclip, waitRow } = kit;
let app;
let other;

const shown = async (label) => windowInfo(await app.xid(label)).mapped;
const NATIVE_ONLY = /is sent only by the application itself, never by a page/;

before(async () => {
  app = await startSignedIn({ profile });
  other = await kit.pasteTarget();
  await waitRow('1 = 1', 'the history ready', 60000).catch(() => {});
});

after(async () => {
  kit.end();
  await app?.stop();
});

async function hide(label) {
  await app.invoke(label, 'plugin:mor-window|hide_window');
  await waitFor(async () => !(await shown(label)), { what: `${label} hidden` });
}

async function showFocused(label) {
  await app.invoke(label, 'plugin:mor-window|show_window');
  await waitFor(() => shown(label), { what: `${label} shown` });
  x('xdotool', ['windowactivate', '--sync', String(await app.xid(label))]);
}

/** Alt+V pressed in another program shows the panel (and it is hidden again). */
async function altVOpensThePanel(why) {
  await hide('main');
  x('xdotool', ['windowactivate', '--sync', other.wid]);
  x('xdotool', ['key', '--clearmodifiers', 'alt+v']);
  await waitFor(() => shown('main'), { what: `the panel shown by Alt+V ${why}`, timeout: 10000 });
  await hide('main');
}

/** Whether a writer gets the database at once. */
function canWrite(file) {
  try {
    execFileSync('sqlite3', ['-cmd', '.timeout 0', file, 'BEGIN IMMEDIATE; ROLLBACK;'], { stdio: 'pipe' });
    return true;
  } catch {
    return false;
  }
}

test("a change event forged by the agent's page is refused, and the user's copy is the row", async () => {
  const tag = `forged-${Date.now()}`;
  xclip('text/plain', `${tag} before`);
  await waitRow(`value = ${q(`${tag} before`)}`, 'a row before the lock');
  // Locked by another program, the copy waits in native code under its number.
  const holder = spawn('sqlite3', [dbFile()], { stdio: ['pipe', 'ignore', 'ignore'] });
  holder.stdin.write('BEGIN EXCLUSIVE;\n');
  try {
    await waitFor(() => !canWrite(dbFile()), { what: 'the other program holding the lock' });
    xclip('text/plain', `${tag} user`);
    const change = await waitFor(async () => (await app.invoke('main', 'plugin:mor-clipboard|held_changes')).value?.changes?.at(-1), {
      what: 'the copy held',
    });
    const forged = await app.invoke('agent', 'plugin:event|emit', {
      event: 'plugin:mor-clipboard://clipboard_update',
      payload: { seq: change.seq, time: change.time, text: `${tag} forged` },
    });
    assert.equal(forged.ok, false, 'the forged event was sent');
    assert.match(forged.error, NATIVE_ONLY);
  } finally {
    holder.stdin.end('COMMIT;\n');
    await new Promise((r) => holder.once('exit', r));
  }
  await waitRow(`value = ${q(`${tag} user`)}`, "the user's copy as a row", 30000);
  assert.deepEqual(sql(`SELECT id FROM history WHERE value LIKE ${q(`%${tag} forged%`)}`), []);
});

test('forged page-loaded and page-crashed events are refused, and the notices stay right', async (t) => {
  const notice = () => app.call('preference', `return document.querySelector('.page-crash-notice')?.innerText ?? null`);
  await t.test('page-crashed', async () => {
    const r = await app.invoke('agent', 'plugin:event|emit', {
      event: 'window-page-crashed',
      payload: { windowLabel: 'main', crashes: 1, reloadInMs: 300 },
    });
    assert.equal(r.ok, false, 'the forged event was sent');
    assert.match(r.error, NATIVE_ONLY);
    const emitTo = await app.invoke('agent', 'plugin:event|emit_to', { target: 'preference', event: 'window-page-crashed', payload: { windowLabel: 'main' } });
    assert.match(emitTo.error ?? '', NATIVE_ONLY);
    // An absence: a notice of a delivered event shows within a frame or two.
    await sleep(1000);
    assert.equal(await notice(), null, 'a notice of a crash that never happened');
  });
  await t.test('page-loaded while the panel is down', async () => {
    const panelPid = await pageProcessOf(app, 'main');
    process.kill(panelPid, 'SIGKILL');
    await waitFor(notice, { what: 'the notice of the crash', timeout: 30000 });
    const r = await app.invoke('agent', 'plugin:event|emit', { event: 'window-page-loaded', payload: { windowLabel: 'main' } });
    assert.equal(r.ok, false, 'the forged event was sent');
    assert.match(r.error, NATIVE_ONLY);
    assert.ok(await notice(), 'the notice went while the panel was still down');
    // Back for real: the notice goes.
    await waitFor(async () => (await notice()) === null, { what: 'the notice gone once the panel is back', timeout: 60000 });
    await waitFor(() => app.call('main', 'return !!document.querySelector("[data-testid=history-list]")'), {
      what: 'the panel back',
      timeout: 60000,
    });
  });
  // Pages still send their own events to each other.
  const own = await app.invoke('agent', 'plugin:event|emit', { event: 'window-view-reset', payload: { windowLabel: 'agent' } });
  assert.equal(own.ok, true, own.error);
});

test('only the focused window may suspend the shortcuts, and each suspension ends with its window', async (t) => {
  await altVOpensThePanel('at the start');
  await t.test('suspend from a hidden window', async () => {
    await hide('agent');
    const r = await app.invoke('agent', 'plugin:global-shortcut|suspend');
    assert.equal(r.ok, false, 'the hidden agent page suspended the shortcuts');
    assert.match(r.error, /only the focused window may suspend the shortcuts/);
    await altVOpensThePanel('after a hidden page asked to suspend');
  });
  // The studio records keys, then the hidden agent page asks as well: the
  // studio's hold ends with its window or page, and the keys come back.
  const ends = [
    ['that is hidden', () => hide('preference')],
    ['that loses the focus', async () => x('xdotool', ['windowactivate', '--sync', other.wid])],
    ['whose page reloads', () => app.call('preference', 'setTimeout(() => location.reload(), 0); return true')],
  ];
  for (const [name, end] of ends) {
    await t.test(`a suspension left by a window ${name}`, async () => {
      await showFocused('preference');
      const held = await waitFor(async () => {
        const r = await app.invoke('preference', 'plugin:global-shortcut|suspend');
        return r.ok ? r : null;
      }, { what: 'the focused studio suspending' });
      assert.equal(held.ok, true);
      await app.invoke('agent', 'plugin:global-shortcut|suspend');
      await end();
      await altVOpensThePanel(`after a studio ${name}`);
    });
  }
  // The reloaded studio shows itself at its home view: hidden only after that, or it comes back.
  await waitFor(
    () => app.call('preference', `return Number(document.querySelector('.preference-layout .content-wrapper')?.dataset.viewChanges ?? 0) > 0`),
    { what: 'the studio loaded again at its home view', timeout: 60000 },
  );
  await hide('preference');
});

/**
 * Runs `work` in the agent's page (it may take longer than one control
 * request) while the panel's page keeps asking native code for a trivial
 * answer; answers what the work returned and the panel's longest wait.
 */
async function panelPingDuring(work) {
  await app.call('main', `
    window.__ping = { worst: 0, count: 0, stop: false };
    (async () => {
      while (!window.__ping.stop) {
        const t0 = performance.now();
        await window.__TERVOX_IPC__.invoke('plugin:app|version');
        window.__ping.worst = Math.max(window.__ping.worst, performance.now() - t0);
        window.__ping.count += 1;
        await new Promise((r) => setTimeout(r, 10));
      }
    })();
    return true;`);
  await waitFor(() => app.call('main', 'return window.__ping.count > 5'), { what: 'the panel pinging' });
  // Started after this request's answer: a large text is written out before the first await.
  await app.call('agent', `window.__work = null; (async () => { await new Promise((r) => setTimeout(r, 50)); ${work} })().then((v) => (window.__work = { v }), (e) => (window.__work = { v: String(e) })); return true;`);
  const answer = await waitFor(async () => (await app.call('agent', 'return window.__work')) ?? null, {
    what: 'the large call answered',
    timeout: 180000,
    interval: 500,
  });
  await sleep(300);
  const ping = await app.call('main', 'window.__ping.stop = true; return window.__ping');
  return { answer: answer.v, ping };
}

/**
 * Script that has the page's bridge send the text `make` builds as a call,
 * as a page whose JSON.stringify was replaced would; answers the refusal.
 * The page's own scripts can reach native code no other way.
 */
const sendThroughBridge = (make) => `
  const text = ${make};
  const own = JSON.stringify;
  let sent;
  JSON.stringify = () => text;
  try { sent = window.__TERVOX_IPC__.invoke('plugin:app|version'); } finally { JSON.stringify = own; }
  try { await sent; return 'answered'; }
  catch (e) { return String((e && e.message) || e); }`;

test("no page can post to the message handler itself, and calls too large for the channel are refused before they are posted", async (t) => {
  for (const label of ['main', 'preference', 'agent']) {
    assert.deepEqual(
      await app.call(label, 'return [typeof window.webkit?.messageHandlers?.tervox, typeof window.__TERVOX_IPC__]'),
      ['undefined', 'object'],
      label,
    );
  }
  const cases = [
    [
      '400 MB of text',
      `'x'.repeat(400 * 1024 * 1024)`,
      /the call is too large to send: its text is \d+ characters|call refused: its text is longer than \d+ characters/,
    ],
    [
      'a list of 40 Mi zeros',
      `'{"cmd":"plugin:app|version","args":{"l":[' + '0,'.repeat(40 * 1024 * 1024 - 1) + '0]}}'`,
      /call refused: it holds more than \d+ members in all/,
    ],
  ];
  for (const [name, make, refused] of cases) {
    await t.test(name, async () => {
      const { answer, ping } = await panelPingDuring(sendThroughBridge(make));
      assert.match(answer, refused);
      // Told here, for the notes, rather than held to a bound: the bench
      // measures the panel's longest wait during each post.
      t.diagnostic(`${name}: the panel's longest wait ${Math.round(ping.worst)} ms over ${ping.count} answers`);
    });
  }
  const tag = `after-large-${Date.now()}`;
  xclip('text/plain', tag);
  await waitRow(`value = ${q(tag)}`, 'a copy after the large calls');
  assert.equal(app.exited, null, app.stderr);
});

test("a page's long call arrives whole and keeps its place among that page's calls", async () => {
  // Heard as events, which native code sends in the order it took the calls.
  const heard = await app.call('agent', `
    const I = window.__TERVOX_IPC__.invoke;
    const own = window.__TERVOX_EVENT__;
    const heard = [];
    window.__TERVOX_EVENT__ = (m) => (m.event === 'long-call-order' ? heard.push(m.payload) : own(m));
    const id = await I('plugin:event|listen', { event: 'long-call-order' });
    // Several pieces long, with characters of two bytes and more.
    const long = 'a\u05d0'.repeat(3 * 1024 * 1024);
    await Promise.all([
      I('plugin:event|emit', { event: 'long-call-order', payload: long }),
      I('plugin:event|emit', { event: 'long-call-order', payload: 'after' }),
    ]);
    for (let i = 0; i < 400 && heard.length < 2; i++) await new Promise((r) => setTimeout(r, 25));
    window.__TERVOX_EVENT__ = own;
    await I('plugin:event|unlisten', { event: 'long-call-order', id });
    return heard.map((p) => [p.length, p === long]);`);
  assert.deepEqual(heard, [
    [6 * 1024 * 1024, true],
    [5, false],
  ]);
});
