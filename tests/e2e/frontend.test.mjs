// The front end in the real program: language and direction, the settings
// file across restarts, a damaged settings file, window geometry across
// restarts, local storage across windows and restarts, "show-window"
// reaching only its window, and the UI kit's styles made when building.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { makeProfile, startApp, waitFor, windowInfo, sleep } from './harness.mjs';
import { openView, startSignedIn } from './studioKit.mjs';

const APP_ID = 'ai.tervox.agent';
const dataDir = (profile) => join(profile.data, APP_ID);
const storeFile = (profile) => join(dataDir(profile), '.store.json');
const stateFile = (profile) => join(dataDir(profile), '.window-state.json');

function writeSettings(profile, tree) {
  mkdirSync(dataDir(profile), { recursive: true });
  writeFileSync(storeFile(profile), typeof tree === 'string' ? tree : JSON.stringify(tree, null, 2));
}

/** Waits until the window's route is on screen; answers what the page shows. */
async function page(app, label) {
  return waitFor(
    () =>
      app.call(
        label,
        `const el = document.querySelector('[data-route]');
         return el && { route: el.dataset.route, dir: document.documentElement.dir, bodyDir: document.body.dir,
                        lang: document.documentElement.lang, text: document.body.innerText };`,
      ),
    { what: `${label} page rendered` },
  );
}

test('a fresh start shows Hebrew, right to left, in every window', async () => {
  const app = await startApp();
  try {
    for (const label of ['main', 'preference', 'agent']) {
      const shown = await page(app, label);
      assert.equal(shown.dir, 'rtl', label);
      assert.equal(shown.bodyDir, 'rtl', label);
      assert.equal(shown.lang, 'he-IL', label);
    }
    const studio = await page(app, 'preference');
    assert.match(studio.text, /[\u0590-\u05FF]/, 'Hebrew text in the studio');
    // Nothing writes the settings file at start.
    assert.equal(existsSync(storeFile(app.profile)), false);
  } finally {
    await app.stop();
  }
});

test('a language in the settings file survives restarts', async () => {
  const profile = makeProfile();
  writeSettings(profile, { globalStore: { appearance: { language: 'en-US' } } });
  for (let run = 0; run < 2; run += 1) {
    const app = await startApp({ profile });
    try {
      const shown = await page(app, 'preference');
      assert.equal(shown.dir, 'ltr');
      assert.equal(shown.lang, 'en-US');
      // The studio's sidebar in English.
      assert.match(shown.text, /Your private legal AI ecosystem\nDashboard\nSettings\nAbout/);
    } finally {
      await app.stop();
    }
  }
});

test('local storage is shared by the windows and kept across a restart', async () => {
  const p = makeProfile();
  let app = await startApp({ profile: p });
  try {
    await app.call('preference', `localStorage.setItem('e2e-kept', 'נשמר'); return true;`);
    assert.equal(await app.call('agent', `return localStorage.getItem('e2e-kept')`), 'נשמר');
  } finally {
    await app.stop();
  }
  app = await startApp({ profile: p });
  try {
    assert.equal(await app.call('main', `return localStorage.getItem('e2e-kept')`), 'נשמר');
  } finally {
    await app.stop();
  }
});

test('a damaged settings file still starts, with the defaults and one error record', async () => {
  const profile = makeProfile();
  const damaged = '{"globalStore": {"appearance": {"language": "en-US"';
  writeSettings(profile, damaged);
  const app = await startApp({ profile });
  try {
    for (const label of ['main', 'preference', 'agent']) {
      const shown = await page(app, label);
      assert.equal(shown.lang, 'he-IL', label);
    }
    assert.equal(readFileSync(`${storeFile(profile)}.damaged`, 'utf8'), damaged);
    await waitFor(() => app.stdout.includes('DamagedSettingsFile'), { what: 'error record' });
    await sleep(1000); // a second record would follow the first at once: allow it the time
    const records = app.stdout.split('\n').filter((l) => l.includes('DamagedSettingsFile'));
    assert.equal(records.length, 1, records.join('\n'));
    assert.match(records[0], /ERROR/);
  } finally {
    await app.stop();
  }
});

test('a moved studio comes back at its place and size after a restart', async () => {
  const profile = makeProfile();
  // The studio would otherwise place itself at the cursor when it starts.
  writeSettings(profile, { globalStore: { app: { silentStart: true } } });
  let app = await startApp({ profile });
  let before;
  try {
    await page(app, 'preference');
    const moved = await app.invoke('preference', 'plugin:window|set_position', { x: 123, y: 77 });
    assert.equal(moved.ok, true, moved.error);
    const resized = await app.invoke('preference', 'plugin:window|set_size', { width: 1000, height: 700 });
    assert.equal(resized.ok, true, resized.error);
    const xid = await app.xid('preference');
    before = await waitFor(() => {
      const info = windowInfo(xid);
      return info.width === 1000 && info.height === 700 && info;
    }, { what: 'studio moved and resized' });
    // Another window takes the focus: the studio saves its geometry.
    await app.invoke('preference', 'plugin:event|emit', { event: 'show-window', payload: 'agent' });
    await waitFor(() => {
      if (!existsSync(stateFile(profile))) return false;
      const entry = JSON.parse(readFileSync(stateFile(profile), 'utf8')).preference;
      return entry && entry.width === 1000 && entry.height === 700 && typeof entry.x === 'number';
    }, { what: 'geometry saved' });
  } finally {
    await app.stop();
  }
  app = await startApp({ profile });
  try {
    await page(app, 'preference');
    const xid = await app.xid('preference');
    const after = await waitFor(() => {
      const info = windowInfo(xid);
      return info.width === before.width && info.height === before.height && info;
    }, { what: 'studio size restored' });
    assert.deepEqual({ x: after.x, y: after.y }, { x: before.x, y: before.y });
  } finally {
    await app.stop();
  }
});

test('"show-window" for the agent maps only the agent window', async () => {
  const app = await startApp();
  try {
    for (const label of ['main', 'preference', 'agent']) await page(app, label);
    const xids = Object.fromEntries((await app.windows()).map((w) => [w.label, w.xid]));
    assert.equal(windowInfo(xids.agent).mapped, false);
    const sent = await app.invoke('main', 'plugin:event|emit', { event: 'show-window', payload: 'agent' });
    assert.equal(sent.ok, true, sent.error);
    await waitFor(() => windowInfo(xids.agent).mapped, { what: 'agent mapped' });
    await sleep(500); // nothing is to come: allow the time the other windows would take to change
    assert.equal(windowInfo(xids.main).mapped, false, 'main stays hidden');
    assert.equal(windowInfo(xids.preference).mapped, true, 'the studio stays shown');
  } finally {
    await app.stop();
  }
});

// A text whose key is missing shows the key itself, e.g. "clipboard.title".
const RAW_KEY = /\b(?:clipboard|component|preference|common|agent|workspace|memory|home|auth|user|about|card|navigation)\.[a-z_]+(?:\.[a-z_]+)*\b/;

test('every window shows its texts, never their keys, in Hebrew and in English', async () => {
  const expected = {
    'he-IL': { main: 'Ruduru Rodaz', preference: 'מערכת הבינה המלאכותית', agent: 'עוזר בינה מלאכותית' },
    'en-US': { main: 'Local Memory', preference: 'Your private legal AI ecosystem', agent: 'AI Assistant' },
  };
  for (const [language, texts] of Object.entries(expected)) {
    const profile = makeProfile();
    writeSettings(profile, { globalStore: { appearance: { language } } });
    const app = await startApp({ profile });
    try {
      for (const [label, text] of Object.entries(texts)) {
        const shown = await waitFor(async () => {
          const p = await page(app, label);
          return p.lang === language && p.text.includes(text) && p;
        }, { what: `${label} showing "${text}"` });
        assert.doesNotMatch(shown.text, RAW_KEY, `${label} in ${language}`);
      }
    } finally {
      await app.stop();
    }
  }
});

// The kit's styles it makes in the page sit in style elements of their own;
// its colour variables (".css-var-…") it makes there always.
const KIT_STYLES_MADE = `return [...document.querySelectorAll('style[data-css-hash]')]
  .map((s) => s.textContent).filter((t) => t.includes(':where(.css-'))
  .map((t) => t.match(/\\.ant-[a-z-]+/)?.[0] ?? t.slice(0, 40));`;

test("each window takes the UI kit's styles from its sheet made when building, and a component not in it is still styled", async () => {
  const app = await startSignedIn();
  try {
    for (const [label, sheet] of [['main', 'panel'], ['preference', 'studio'], ['agent', 'agent']]) {
      await page(app, label);
      const rules = await app.call(label, `const link = document.querySelector('link[href$="/assets/kit-${sheet}.css"]');
        return link?.sheet ? link.sheet.cssRules.length : -1;`);
      assert.ok(rules > 100, `${label}: the sheet kit-${sheet}.css is linked and read (${rules} rules)`);
      // A sheet whose map the kit did not take (another class prefix or
      // version) would be loaded and every style made again beside it.
      assert.deepEqual(await app.call(label, KIT_STYLES_MADE), [], `${label}: kit styles made in the page at start`);
    }
    // The document views' upload area is in no sheet: made where it is first shown.
    await openView(app, 'documents/workspace', '.ant-upload-drag');
    const made = await app.call('preference', KIT_STYLES_MADE);
    assert.ok(made.some((c) => c.startsWith('.ant-upload')), `the upload area's styles made: ${made}`);
    assert.equal(await app.call('preference', `return getComputedStyle(document.querySelector('.ant-upload-drag')).borderStyle`), 'dashed');
  } finally {
    await app.stop();
  }
});
