// The Keyboard Shortcuts rows of the studio's Settings in the real program,
// driven with real keys: each row records a new combination, which is
// saved, opens that row's window from another program, and frees the old
// one; and a row given a combination another row already uses is saved
// without a message while the window that holds the combination keeps it,
// and keeps it when the other row gives it up again.
import { test as nodeTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeProfile, sleep, waitFor, windowInfo, x } from './harness.mjs';
import { openView, screenPoint, startSignedIn } from './studioKit.mjs';
import { clipboardKit } from './clipboardKit.mjs';

// A bound for a loaded machine, where each window takes seconds to show.
const test = (name, fn) => nodeTest(name, { timeout: 240000 }, fn);

const profile = makeProfile();
const kit = clipboardKit('shortcuts', () => profile);
let app;
let other;

// The rows in page order, the window each opens, and what each records here.
const ROWS = [
  { key: 'preference', label: 'preference', old: 'alt+x', oldSaved: 'Alt+X', press: 'ctrl+alt+u', saved: 'Control+Alt+U', shown: 'Ctrl + Alt + U' },
  { key: 'agent', label: 'agent', old: 'alt+a', oldSaved: 'Alt+A', press: 'ctrl+alt+j', saved: 'Control+Alt+J', shown: 'Ctrl + Alt + J' },
  // A function key alone is a whole shortcut.
  { key: 'clipboard', label: 'main', old: 'alt+v', oldSaved: 'Alt+V', press: 'F9', saved: 'F9', shown: 'F9' },
];

const saved = () => {
  try {
    return JSON.parse(readFileSync(join(profile.data, 'ai.tervox.agent', '.store.json'), 'utf8')).globalStore?.shortcut ?? {};
  } catch {
    return {};
  }
};
const shown = async (label) => windowInfo(await app.xid(label)).mapped;
const registered = async (shortcut) => (await app.invoke('preference', 'plugin:global-shortcut|is_registered', { shortcut })).value;
const field = (key) => `.shortcut-input[data-row="${key}"]`;

before(async () => {
  app = await startSignedIn({ profile });
  other = await kit.pasteTarget();
});

after(async () => {
  kit.end();
  await app?.stop();
});

/** Opens the general page with the shortcut fields tagged by the row they belong to. */
async function openShortcuts() {
  await app.invoke('preference', 'plugin:mor-window|show_window');
  await waitFor(() => shown('preference'), { what: 'the studio shown' });
  await openView(app, 'general', '.shortcut-input');
  const rows = await app.call('preference', `
    const fields = [...document.querySelectorAll('.shortcut-input')];
    ${JSON.stringify(ROWS.map((r) => r.key))}.forEach((k, i) => fields[i]?.setAttribute('data-row', k));
    return fields.length;`);
  assert.equal(rows, ROWS.length, 'one field per shortcut row');
}

/** Clicks a row's field with the pointer and presses `keys` while it records. */
async function record(key, keys) {
  const p = await screenPoint(app, field(key));
  x('xdotool', ['windowactivate', '--sync', String(p.xid)]);
  // Onto the field first, then the click: a synced move can wait seconds for its motion event here.
  x('xdotool', ['mousemove', String(p.x), String(p.y)]);
  await waitFor(() => app.call('preference', `return !!document.querySelector(${JSON.stringify(field(key))})?.matches(':hover')`), { what: `the pointer on the ${key} field` });
  x('xdotool', ['click', '1']);
  await waitFor(() => app.call('preference', `return !!document.querySelector(${JSON.stringify(`${field(key)}[data-recording]`)})`), { what: `the ${key} field recording` });
  x('xdotool', ['key', keys]);
}

async function hideAll() {
  for (const { label } of ROWS) {
    await app.invoke(label, 'plugin:mor-window|hide_window');
    await waitFor(async () => !(await shown(label)), { what: `${label} hidden` });
  }
}

/** From the other program, presses `keys`; answers the time `label`'s window took to show. */
async function opens(keys, label) {
  x('xdotool', ['windowactivate', '--sync', other.wid]);
  const t0 = Date.now();
  x('xdotool', ['key', '--clearmodifiers', keys]);
  await waitFor(() => shown(label), { what: `${label} shown by ${keys}` });
  return Date.now() - t0;
}

/** From the other program, presses each of `keys` and checks that no window comes within `bound` ms. */
async function opensNothing(keys, bound) {
  x('xdotool', ['windowactivate', '--sync', other.wid]);
  for (const k of keys) x('xdotool', ['key', '--clearmodifiers', k]);
  await sleep(bound);
  for (const { label } of ROWS) assert.equal(await shown(label), false, `${keys} showed ${label}`);
}

let slowest = 0;

test("each row records a new combination, which opens the row's window while the old one opens nothing", async () => {
  await openShortcuts();
  for (const row of ROWS) {
    await record(row.key, row.press);
    await waitFor(() => saved()[row.key] === row.saved, { what: `${row.saved} saved for ${row.key}` });
    assert.equal(await app.call('preference', `return document.querySelector(${JSON.stringify(field(row.key))}).innerText.trim()`), row.shown);
  }
  // Each window registers its own, so every new one is taken and every old one let go.
  for (const row of ROWS) {
    await waitFor(() => registered(row.saved), { what: `${row.saved} registered` });
    assert.equal(await registered(row.oldSaved), false, `${row.oldSaved} still registered`);
  }
  await hideAll();
  for (const row of ROWS) {
    slowest = Math.max(slowest, await opens(row.press, row.label));
    await hideAll();
  }
  // Nothing is to come: allow three times the slowest show by a new combination.
  await opensNothing(ROWS.map((r) => r.old), Math.max(3 * slowest, 1000));
});

test('a combination another row uses is saved without a message, and the window that holds it keeps it', async () => {
  assert.ok(slowest, 'the rows were recorded');
  await openShortcuts();
  const notices = () => app.call('preference', 'return [...document.querySelectorAll(".ant-message-notice")].map((n) => n.textContent)');
  const before = await notices();
  // The panel's row takes the agent's combination.
  const [, agent, clipboard] = ROWS;
  await record(clipboard.key, agent.press);
  await waitFor(() => saved().clipboard === agent.saved, { what: 'the shared combination saved for the panel' });
  assert.equal(saved().agent, agent.saved, 'the agent row keeps it too');
  assert.deepEqual((await notices()).filter((n) => !before.includes(n)), [], 'no message');
  // The panel let go of its own on the change.
  await waitFor(async () => !(await registered(clipboard.saved)), { what: `${clipboard.saved} let go` });
  await hideAll();
  await opens(agent.press, agent.label);
  assert.equal(await shown('main'), false, 'the shared combination showed the panel');
  await hideAll();
  await opensNothing([clipboard.press], Math.max(3 * slowest, 1000));
});

test("a row that gives up another row's combination leaves it working for that row", async () => {
  assert.ok(slowest, 'the rows were recorded');
  await openShortcuts();
  const [preference, , clipboard] = ROWS;
  // The panel's row back to its own combination first.
  await record(clipboard.key, clipboard.old);
  await waitFor(() => saved().clipboard === clipboard.oldSaved, { what: `${clipboard.oldSaved} saved for the panel` });
  await waitFor(() => registered(clipboard.oldSaved), { what: `${clipboard.oldSaved} registered` });
  // The studio's row takes the panel's combination, then its own back.
  await record(preference.key, clipboard.old);
  await waitFor(() => saved().preference === clipboard.oldSaved, { what: `${clipboard.oldSaved} saved for the studio` });
  await record(preference.key, preference.old);
  await waitFor(() => saved().preference === preference.oldSaved, { what: `${preference.oldSaved} saved for the studio` });
  await waitFor(() => registered(preference.oldSaved), { what: `${preference.oldSaved} registered` });
  assert.equal(await registered(clipboard.oldSaved), true, `${clipboard.oldSaved} given up with the studio's row`);
  await hideAll();
  await opens(clipboard.old, clipboard.label);
  await hideAll();
  await opens(preference.old, preference.label);
  await hideAll();
});
