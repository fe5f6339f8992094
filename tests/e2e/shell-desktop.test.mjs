// The shell modules that reach the desktop: windows and monitors, global
// shortcuts, log-on start, tray, context menus, dialogs and the window theme,
// driven from the pages of the real program and checked with X tools.
import { test as nodeTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startApp, makeProfile, popupMenuShown, trayIcon, waitFor, waitForTrayHost, windowInfo, x, sleep } from './harness.mjs';

const test = (name, fn) => nodeTest(name, { timeout: 60000 }, fn);

let app;
let profile;
let trayer;
const helpers = [];

// Records every event the page hears, beside the page's own handling.
const RECORD = `
  if (!window.__seen) {
    window.__seen = [];
    const prev = window.__TERVOX_EVENT__;
    window.__TERVOX_EVENT__ = (m) => { window.__seen.push(m); if (prev) prev(m); };
  }
  return true;`;

async function listenIn(label, event) {
  await app.call(label, RECORD);
  const r = await app.invoke(label, 'plugin:event|listen', { event });
  assert.equal(r.ok, true, r.error);
}
const seen = (label, event) =>
  app.call(label, `return (window.__seen || []).filter((m) => m.event === ${JSON.stringify(event)}).map((m) => m.payload)`);
const clearSeen = (label) => app.call(label, 'window.__seen = []; return true;');

async function ok(label, cmd, args) {
  const r = await app.invoke(label, cmd, args);
  assert.equal(r.ok, true, `${cmd}: ${r.error}`);
  return r.value;
}

before(async () => {
  profile = makeProfile();
  // A tray host, so the status icon has somewhere to live.
  trayer = spawn('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'pixel', '--width', '120',
    '--heighttype', 'pixel', '--height', '32', '--transparent', 'false'], { stdio: 'ignore' });
  await waitForTrayHost();
  app = await startApp({ profile });
});

after(async () => {
  await app?.stop();
  trayer?.kill();
  for (const h of helpers) h.kill();
});

test('a page moves and resizes its own window and reads it back', async () => {
  const xid = await app.xid('preference');
  await listenIn('preference', 'window://moved');
  await listenIn('preference', 'window://resized');
  await ok('preference', 'plugin:window|set_position', { x: 210, y: 140 });
  await ok('preference', 'plugin:window|set_size', { width: 1100, height: 760 });
  await waitFor(() => {
    const info = windowInfo(xid);
    return info.width === 1100 && info.height === 760;
  }, { what: 'the new size on the X window' });
  const pos = await waitFor(async () => {
    const p = await ok('preference', 'plugin:window|outer_position', {});
    return p.x === 210 && p.y === 140 ? p : false;
  }, { what: 'the frame at (210, 140)' });
  // The client area lies inside the frame.
  const info = windowInfo(xid);
  assert.ok(info.x >= pos.x && info.y >= pos.y, JSON.stringify(info));
  const inner = await ok('preference', 'plugin:window|inner_position', {});
  assert.deepEqual(inner, { x: info.x, y: info.y });
  assert.deepEqual(await ok('preference', 'plugin:window|inner_size', {}), { width: 1100, height: 760 });

  const moved = await waitFor(async () => (await seen('preference', 'window://moved')).find((p) => p.x === 210 && p.y === 140),
    { what: 'window://moved in the page' });
  assert.equal(moved.type, 'Physical');
  const resized = await waitFor(async () => (await seen('preference', 'window://resized')).find((p) => p.width === 1100),
    { what: 'window://resized in the page' });
  assert.deepEqual(resized, { type: 'Physical', width: 1100, height: 760 });
  // Another window's page hears nothing of it.
  await app.call('agent', RECORD);
  await ok('agent', 'plugin:event|listen', { event: 'window://moved' });
  await ok('preference', 'plugin:window|set_position', { x: 230, y: 150 });
  await waitFor(async () => (await seen('preference', 'window://moved')).some((p) => p.x === 230), { what: 'second move' });
  assert.deepEqual(await seen('agent', 'window://moved'), []);
});

test('monitors, cursor and title answer from the display', async () => {
  const monitors = await ok('preference', 'plugin:window|available_monitors', {});
  assert.equal(monitors.length, 1);
  assert.deepEqual(monitors[0].size, { width: 1920, height: 1080 });
  assert.equal(monitors[0].scaleFactor, 1);
  x('xdotool', ['mousemove', '700', '400']);
  const cur = await waitFor(async () => {
    const c = await ok('preference', 'plugin:window|cursor_position', {});
    return c.x === 700 && c.y === 400 ? c : false;
  }, { what: 'cursor at (700, 400)' });
  assert.deepEqual(await ok('preference', 'plugin:window|monitor_from_point', cur), monitors[0]);
  assert.equal(await ok('preference', 'plugin:window|monitor_from_point', { x: 5000, y: 5000 }), null);
  await ok('preference', 'plugin:window|set_title', { title: 'Studio – retitled' });
  const xid = await app.xid('preference');
  await waitFor(() => windowInfo(xid).title === 'Studio – retitled', { what: 'the new title' });
  assert.equal(await ok('preference', 'plugin:window|title', {}), 'Studio – retitled');
});

test('a registered Alt+X fires Pressed then Released, and nothing after unregister', async () => {
  // The studio page may hold Alt+X itself; this test takes it for the agent window.
  await ok('preference', 'plugin:global-shortcut|unregister', { shortcuts: ['Alt+X'] });
  await listenIn('agent', 'global-shortcut');
  await clearSeen('agent');
  await ok('agent', 'plugin:global-shortcut|register', { shortcuts: ['Alt+X'] });
  assert.equal(await ok('agent', 'plugin:global-shortcut|is_registered', { shortcut: 'Alt+X' }), true);
  x('xdotool', ['key', 'alt+x']);
  const events = await waitFor(async () => {
    const e = await seen('agent', 'global-shortcut');
    return e.length >= 2 ? e : false;
  }, { what: 'press and release' });
  assert.deepEqual(events.map((e) => [e.shortcut, e.state]), [['Alt+X', 'Pressed'], ['Alt+X', 'Released']]);

  await ok('agent', 'plugin:global-shortcut|unregister', { shortcuts: ['Alt+X'] });
  assert.equal(await ok('agent', 'plugin:global-shortcut|is_registered', { shortcut: 'Alt+X' }), false);
  await clearSeen('agent');
  x('xdotool', ['key', 'alt+x']);
  await sleep(500); // nothing is to come: allow the time a press would take to arrive
  assert.deepEqual(await seen('agent', 'global-shortcut'), []);
});

test('a shortcut another program holds fails cleanly, every time', async () => {
  // Another X client grabs Alt+F10 on the root window.
  const holder = spawn('python3', ['-c', `
import ctypes, time, sys
x = ctypes.CDLL('libX11.so.6')
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]; x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x.XOpenDisplay(None)
code = x.XKeysymToKeycode(d, 0xffc7)  # F10
for extra in (0, 2, 16, 18):
    x.XGrabKey(d, code, 8 | extra, x.XDefaultRootWindow(d), 0, 1, 1)
x.XSync(d, 0)
print('held', flush=True)
time.sleep(120)
`], { stdio: ['ignore', 'pipe', 'inherit'] });
  helpers.push(holder);
  await new Promise((r) => holder.stdout.once('data', r));
  for (let attempt = 0; attempt < 2; attempt++) {
    const r = await app.call('agent', `
      try { await window.__TERVOX_IPC__.invoke('plugin:global-shortcut|register', {shortcuts: ['Alt+F10']}); return 'resolved'; }
      catch (e) { return String(e); }`);
    assert.equal(r, 'cannot register "Alt+F10": "Alt+F10" is already taken by another program');
    assert.equal(await ok('agent', 'plugin:global-shortcut|is_registered', { shortcut: 'Alt+F10' }), false);
  }
  const mods = await app.invoke('agent', 'plugin:global-shortcut|register', { shortcuts: ['Control+Shift'] });
  assert.equal(mods.ok, false);
  assert.equal(mods.error, 'invalid shortcut "Control+Shift": no main key, only modifiers');
  holder.kill();
});

test('start at log-on writes and removes the autostart entry', async () => {
  const entry = join(profile.config, 'autostart', 'ai.tervox.agent.desktop');
  assert.equal(await ok('preference', 'plugin:autostart|is_enabled', {}), false);
  await ok('preference', 'plugin:autostart|enable', {});
  assert.ok(existsSync(entry));
  const text = readFileSync(entry, 'utf8');
  assert.match(text, /^Exec=\S*TervoxAIStudio-test --auto-launch$/m);
  assert.match(text, /^Type=Application$/m);
  assert.equal(await ok('preference', 'plugin:autostart|is_enabled', {}), true);
  await ok('preference', 'plugin:autostart|disable', {});
  assert.equal(existsSync(entry), false);
  assert.equal(await ok('preference', 'plugin:autostart|is_enabled', {}), false);
});

test('the tray icon sits in the tray host and its menu action reaches the page', async () => {
  // The studio's own icon steps aside, so the host holds only this one.
  await ok('preference', 'plugin:tray|remove_by_id', { id: 'app-tray' });
  await listenIn('preference', 'tray-icon-event');
  await listenIn('preference', 'menu-event');
  await clearSeen('preference');
  const item = await ok('preference', 'plugin:menu|new', { kind: 'MenuItem', options: { id: 'tray-prefs', text: 'Preferences' } });
  const menu = await ok('preference', 'plugin:menu|new', { kind: 'Menu', options: { items: [{ rid: item.rid, kind: 'MenuItem' }] } });
  const tray = await ok('preference', 'plugin:tray|new', {
    options: { id: 'e2e-tray', tooltip: 'Tervox AI 0.1.0', menu: { rid: menu.rid, kind: 'Menu' }, showMenuOnLeftClick: false },
  });
  assert.equal(tray.id, 'e2e-tray');
  // One icon per id: a second creation hands back the first.
  const again = await ok('preference', 'plugin:tray|new', { options: { id: 'e2e-tray' } });
  assert.equal(again.rid, tray.rid);
  assert.equal(await ok('preference', 'plugin:tray|get_by_id', { id: 'e2e-tray' }), tray.rid);

  const { x: cx, y: cy } = await waitFor(() => trayIcon(), { what: 'the icon in the tray host' });

  x('xdotool', ['mousemove', String(cx), String(cy), 'click', '1']);
  const left = await waitFor(async () => (await seen('preference', 'tray-icon-event')).find((e) => e.button === 'Left'),
    { what: 'a left click event' });
  assert.equal(left.id, 'e2e-tray');
  assert.equal(left.type, 'Click');
  assert.equal(left.position.x, cx);

  x('xdotool', ['mousemove', String(cx), String(cy), 'click', '3']);
  await waitFor(async () => (await seen('preference', 'tray-icon-event')).some((e) => e.button === 'Right'), { what: 'right click' });
  await waitFor(popupMenuShown, { what: 'the tray menu' });
  x('xdotool', ['key', 'Down', 'Return']);
  const chosen = await waitFor(async () => (await seen('preference', 'menu-event'))[0], { what: 'the menu item choice' });
  assert.equal(chosen, 'tray-prefs');

  await ok('preference', 'plugin:tray|remove_by_id', { id: 'e2e-tray' });
  assert.equal(await ok('preference', 'plugin:tray|get_by_id', { id: 'e2e-tray' }), null);
  await waitFor(() => !trayIcon(), { what: 'the icon to leave the tray host' });
});

test('a context menu pops up in the window and a clicked item reaches the page', async () => {
  await listenIn('preference', 'menu-event');
  await clearSeen('preference');
  const made = [];
  for (const [kind, options] of [
    ['MenuItem', { id: 'ctx-copy', text: 'Copy' }],
    ['Predefined', { item: 'Separator' }],
    ['Check', { id: 'ctx-fav', text: 'Favourite', checked: false }],
    ['MenuItem', { id: 'ctx-off', text: 'Disabled', enabled: false }],
  ]) made.push({ ...(await ok('preference', 'plugin:menu|new', { kind, options })), kind });
  const menu = await ok('preference', 'plugin:menu|new', { kind: 'Menu', options: { items: made.map(({ rid, kind }) => ({ rid, kind })) } });
  const xid = await app.xid('preference');
  const win = windowInfo(xid);
  await ok('preference', 'plugin:menu|popup', { rid: menu.rid, kind: 'Menu', at: { x: 100, y: 80 } });
  await waitFor(popupMenuShown, { what: 'the context menu' });
  // The first item sits at the popup's top-left corner.
  x('xdotool', ['mousemove', String(win.x + 140), String(win.y + 80 + 14)]);
  await sleep(200); // the menu marks the item under the pointer; nothing outside the toolkit shows it
  x('xdotool', ['click', '1']);
  assert.equal(await waitFor(async () => (await seen('preference', 'menu-event'))[0], { what: 'the clicked item' }), 'ctx-copy');
});

test('a confirmation box answers when the user closes it', async () => {
  for (const [key, want] of [['Return', true], ['Escape', false]]) {
    await app.call('preference', `window.__answer = undefined;
      window.__TERVOX_IPC__.invoke('plugin:dialog|confirm', {message: 'Really?', title: 'E2E confirm', okLabel: 'Yes, go'})
        .then((v) => { window.__answer = v; }, (e) => { window.__answer = 'error: ' + e; });
      return true;`);
    const box = await waitFor(() => {
      try {
        return x('xdotool', ['search', '--onlyvisible', '--name', '^E2E confirm$']).trim().split('\n')[0];
      } catch {
        return false;
      }
    }, { what: 'the dialog on screen' });
    // Still open: the call has not answered yet.
    assert.equal(await app.call('preference', 'return window.__answer ?? null'), null);
    await waitFor(() => {
      x('xdotool', ['windowactivate', '--sync', box]);
      return x('xdotool', ['getactivewindow']).trim() === String(Number(box));
    }, { what: 'the dialog focused' });
    x('xdotool', ['key', key]);
    assert.equal(await waitFor(async () => {
      const a = await app.call('preference', 'return window.__answer ?? null');
      return a === null ? false : { a };
    }, { what: 'the answer' }).then((r) => r.a), want);
  }
});

test('a window theme set by its page is reported and announced to that page', async () => {
  await listenIn('preference', 'window://theme-changed');
  await clearSeen('preference');
  const system = await ok('preference', 'plugin:window|theme', {});
  const other = system === 'dark' ? 'light' : 'dark';
  await ok('preference', 'plugin:window|set_theme', { theme: other });
  assert.equal(await ok('preference', 'plugin:window|theme', {}), other);
  await ok('preference', 'plugin:window|set_theme', { theme: null });
  assert.equal(await ok('preference', 'plugin:window|theme', {}), system);
  assert.deepEqual(await waitFor(async () => {
    const e = await seen('preference', 'window://theme-changed');
    return e.length >= 2 ? e : false;
  }, { what: 'two theme changes' }), [other, system]);
  const bad = await app.invoke('preference', 'plugin:window|set_theme', { theme: 'blue' });
  assert.equal(bad.ok, false);
});
