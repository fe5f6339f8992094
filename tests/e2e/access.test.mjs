import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import http from 'node:http';
import { startApp, makeProfile, waitFor, windowInfo, x, sleep } from './harness.mjs';

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

const LABELS = ['main', 'preference', 'agent'];

test('an admitted command reaches its plugin from every window', async () => {
  for (const label of LABELS) {
    const r = await app.invoke(label, 'plugin:mor-clipboard|has_text');
    assert.equal(r.ok, true, `${label}: ${r.error}`);
    assert.equal(typeof r.value, 'boolean');
  }
});

test('keys that only look like admitted ones are refused with a text naming the command', async () => {
  for (const key of ['plugin:mor-clipboard|Read_text', 'plugin:mor-clipboard|read_text ', 'plugin:MOR-clipboard|read_text', 'mor-clipboard|read_text']) {
    const r = await app.invoke('preference', key);
    assert.equal(r.ok, false, key);
    assert.ok(r.error.includes(key.trim().split('|')[1].trim()), `${key}: ${r.error}`);
  }
});

test("the shell's own show, hide and focus are refused; the program's window plugin is admitted", async () => {
  for (const cmd of ['show', 'hide', 'set_focus', 'unminimize', 'set_skip_taskbar']) {
    const r = await app.invoke('preference', `plugin:window|${cmd}`, { label: 'main', skip: true });
    assert.equal(r.ok, false, cmd);
    assert.match(r.error, new RegExp(`plugin:window\\|${cmd}`));
  }
  const xid = await app.xid('agent');
  assert.equal(windowInfo(xid).mapped, false);
  assert.deepEqual(await app.invoke('agent', 'plugin:mor-window|show_window'), { ok: true, value: null });
  await waitFor(() => windowInfo(xid).mapped, { what: 'agent shown' });
  assert.deepEqual(await app.invoke('agent', 'plugin:mor-window|show_taskbar_icon', { show: false }), { ok: true, value: null });
  assert.deepEqual(await app.invoke('agent', 'plugin:mor-window|hide_window'), { ok: true, value: true });
  await waitFor(() => !windowInfo(xid).mapped, { what: 'agent hidden' });
});

test('the maximize toggle is refused and leaves the size alone', async () => {
  const xid = await app.xid('preference');
  const before = windowInfo(xid);
  const r = await app.invoke('preference', 'plugin:window|internal_toggle_maximize');
  assert.equal(r.ok, false);
  assert.match(r.error, /internal_toggle_maximize/);
  const after = windowInfo(xid);
  assert.equal(after.width, before.width);
  assert.equal(after.height, before.height);
  assert.ok(!after.state.includes('MAXIMIZED'));
});

test('HTTP to a host outside the scope is refused before anything is sent', async () => {
  // One handler on two loopback addresses: the test program admits
  // 127.0.0.1 and nothing else, and 127.0.0.2 answers just as well.
  const seen = [];
  const handler = (req, res) => {
    seen.push(`${req.socket.localAddress} ${req.url}`);
    res.end('answered');
  };
  const admitted = http.createServer(handler);
  const outside = http.createServer(handler);
  const connections = [];
  outside.on('connection', () => connections.push(Date.now()));
  await new Promise((r) => admitted.listen(0, '127.0.0.1', r));
  const port = admitted.address().port;
  await new Promise((r, j) => outside.once('error', j).listen(port, '127.0.0.2', r));
  try {
    // Prepares the request and sends it, as the page's HTTP client does.
    const fetchFromPage = (url) =>
      app.call('preference', `const ipc = window.__TERVOX_IPC__;
        try {
          const rid = await ipc.invoke('plugin:http|fetch', { url: ${JSON.stringify(url)}, method: 'GET', headers: [] });
          const sent = await ipc.invoke('plugin:http|fetch_send', { rid });
          return { ok: true, status: sent.status };
        } catch (e) { return { ok: false, error: String(e) }; }`);
    assert.equal(await (await fetch(`http://127.0.0.2:${port}/probe`)).text(), 'answered', 'the outside address answers');
    seen.length = 0;
    connections.length = 0;

    const t0 = Date.now();
    const ok = await fetchFromPage(`http://127.0.0.1:${port}/admitted`);
    assert.equal(ok.ok, true, ok.error);
    await waitFor(() => seen.includes(`127.0.0.1 /admitted`), { what: 'the admitted request at the server' });
    const reach = Date.now() - t0;

    const r = await fetchFromPage(`http://127.0.0.2:${port}/outside`);
    assert.equal(r.ok, false);
    assert.match(r.error, /url not allowed on the configured scope/);
    // Nothing is to come: a request sent all the same would have reached the
    // server in about the time the admitted one took; allow ten times that.
    await sleep(Math.max(10 * reach, 1000));
    assert.deepEqual(seen, ['127.0.0.1 /admitted']);
    assert.deepEqual(connections, [], 'no connection to the outside address');
  } finally {
    admitted.close();
    outside.close();
  }
});

test('a drag region moves the window; a double-click there does not maximize it', async () => {
  const xid = await app.xid('preference');
  await app.invoke('preference', 'plugin:mor-window|show_window');
  await waitFor(() => windowInfo(xid).mapped, { what: 'studio mapped' });
  await app.call('preference', `
    const d = document.createElement('div');
    d.id = 'drag-region';
    d.style.cssText = 'position:fixed;left:0;top:0;width:300px;height:60px;z-index:99999;background:#ccc';
    window.__refused = [];
    let pressed = false;
    window.__pressed = false;
    window.__dragging = false;
    d.addEventListener('mousedown', () => { pressed = window.__pressed = true; });
    d.addEventListener('mouseup', () => { pressed = false; });
    d.addEventListener('mousemove', (e) => {
      if (pressed && e.buttons === 1) {
        pressed = false;
        window.__TERVOX_IPC__.invoke('plugin:window|start_dragging', {}).then(() => { window.__dragging = true; });
      }
    });
    d.addEventListener('dblclick', () => window.__TERVOX_IPC__.invoke('plugin:window|internal_toggle_maximize', {}).catch((e) => window.__refused.push(String(e))));
    document.body.appendChild(d);
    return true;`);
  const before = windowInfo(xid);
  const overRegion = () => app.call('preference', `return document.getElementById('drag-region').matches(':hover')`);
  x('xdotool', ['mousemove', String(before.x + 100), String(before.y + 30)]);
  await waitFor(overRegion, { what: 'pointer on the drag region' });
  x('xdotool', ['mousedown', '1']);
  await waitFor(() => app.call('preference', 'return window.__pressed'), { what: 'the press seen by the page' });
  x('xdotool', ['mousemove', String(before.x + 104), String(before.y + 32)]);
  await waitFor(() => app.call('preference', 'return window.__dragging'), { what: 'the drag handed to the window manager' });
  for (let i = 1; i <= 10; i++) {
    x('xdotool', ['mousemove', String(before.x + 100 + i * 12), String(before.y + 30 + i * 8)]);
    await sleep(30); // a hand's pace: the window manager follows motion, not a jump
  }
  x('xdotool', ['mouseup', '1']);
  const moved = await waitFor(() => {
    const now = windowInfo(xid);
    return (now.x !== before.x || now.y !== before.y) && now;
  }, { what: 'window moved by the drag region' });
  assert.ok(Math.abs(moved.x - before.x - 120) <= 30, `moved by ${moved.x - before.x}`);

  x('xdotool', ['mousemove', String(moved.x + 100), String(moved.y + 30)]);
  await waitFor(overRegion, { what: 'pointer on the moved drag region' });
  x('xdotool', ['click', '--repeat', '2', '--delay', '80', '1']);
  await waitFor(() => app.call('preference', 'return window.__refused.length > 0'), { what: 'refused toggle' });
  const after = windowInfo(xid);
  assert.equal(after.width, before.width);
  assert.equal(after.height, before.height);
  assert.ok(!after.state.includes('MAXIMIZED'));
});

// Loads a local file into the page the way the clipboard panel shows images.
function loadsAsset(running, path) {
  return running.call('main', `
    const img = new Image();
    const done = new Promise((r) => { img.onload = () => r(true); img.onerror = () => r(false); });
    img.src = 'asset://localhost/' + encodeURIComponent(${JSON.stringify(path)});
    return await done;`);
}

function pngAt(path) {
  mkdirSync(join(path, '..'), { recursive: true });
  x('convert', ['-size', '8x8', 'xc:#3366cc', path]);
  return path;
}

test('the asset protocol serves every path of the configured scope, dot folders included', async () => {
  const hidden = pngAt(join(app.profile.base, '.cache', 'shot.png'));
  assert.equal(await loadsAsset(app, hidden), true);
});

test('a narrower asset scope refuses a path outside it', async () => {
  const profile = makeProfile();
  const inside = pngAt(join(profile.base, 'allowed', 'in.png'));
  const outside = pngAt(join(profile.base, 'other', 'out.png'));
  const narrow = await startApp({ profile, env: { TERVOX_TEST_ASSET_SCOPE: join(profile.base, 'allowed', '**') } });
  try {
    assert.equal(await loadsAsset(narrow, inside), true);
    assert.equal(await loadsAsset(narrow, outside), false);
    assert.equal(await loadsAsset(narrow, join(profile.base, 'allowed', '..', 'other', 'out.png')), false);
    assert.match(narrow.stdout + narrow.stderr, /asset protocol: forbidden path/);
  } finally {
    await narrow.stop();
  }
});
