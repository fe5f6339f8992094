import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, waitFor, windowInfo } from './harness.mjs';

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
  assert.deepEqual(await app.invoke('agent', 'plugin:mor-window|hide_window'), { ok: true, value: null });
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
  const r = await app.invoke('preference', 'plugin:http|fetch', {
    url: 'https://example.invalid/x',
    method: 'GET',
    headers: [],
  });
  assert.equal(r.ok, false);
});
