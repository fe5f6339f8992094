// Data from outside the program, in the real program: a hostile settings file
// written before start, a sign-in reply and a gallery of the wrong shape from
// the test service, and a history database that stops taking writes. Each
// case must leave every window working, capture going and the user told.
import { test as nodeTest, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeProfile, startApp, waitFor, webProcessMb } from './harness.mjs';
import { markToursSeen, openView, startService, startSignedIn } from './studioKit.mjs';
import { clipboardKit, q } from './clipboardKit.mjs';
import { openNotice } from './panelKit.mjs';

const test = (name, fn) => nodeTest(name, { timeout: 180000 }, fn);

const APP_ID = 'ai.tervox.agent';
const dataDir = (profile) => join(profile.data, APP_ID);
const storeFile = (profile) => join(dataDir(profile), '.store.json');

let current;
const kit = clipboardKit('outside', () => current);
const { sql, xclip } = kit;
after(() => kit.end());

function profileWith(file) {
  const profile = makeProfile();
  mkdirSync(dataDir(profile), { recursive: true });
  writeFileSync(storeFile(profile), JSON.stringify(typeof file === 'function' ? file(profile) : file));
  return profile;
}

const routeOf = { main: 'main', preference: 'preference', agent: 'agent' };

/** Every window shows its own page, and none shows a fault. */
async function assertWindowsWork(app) {
  for (const [label, route] of Object.entries(routeOf)) {
    await waitFor(() => app.call(label, `return !!document.querySelector('[data-route="${route}"]')`), { what: `the ${label} page` });
    const text = await app.call(label, `return document.body.innerText`);
    assert.doesNotMatch(text, /Unexpected Application Error|Something went wrong/, `${label} shows no fault`);
  }
}

const cards = (app) => app.call('main', `return [...document.querySelectorAll('[data-entry-id]')].map((e) => e.innerText)`);
const shown = (app, selector, label = 'main') => app.call(label, `${openNotice(selector)} return n?.innerText ?? null`);

/** A copy by another program is kept: its row in the default folder's database and its card. */
async function assertCaptures(app, tag) {
  const value = `${tag} ${Date.now()}`;
  xclip('UTF8_STRING', value);
  await waitFor(() => sql(`SELECT id FROM history WHERE value = ${q(value)}`)[0], { what: `the row of "${value}"` });
  await waitFor(async () => (await cards(app)).some((c) => c.includes(value)), { what: `the card of "${value}"` });
}

// ---- the settings file ----------------------------------------------------------

const SETTINGS_CASES = [
  { name: 'an appearance slice that is a text', file: { globalStore: { appearance: 'dark' } } },
  { name: 'shortcuts that are a number', file: { globalStore: { shortcut: 7 } } },
  { name: 'a shortcut that is a number', file: { globalStore: { shortcut: { clipboard: 7, quickPaste: 'on' } } } },
  { name: 'a data folder that is a number', file: { globalStore: { env: { saveDataDir: 42 } } }, folder: '42' },
  {
    name: 'a data folder that cannot be made',
    // Below a plain file no folder can be made, whoever runs the program.
    file: (profile) => {
      writeFileSync(join(profile.base, 'plain-file'), 'not a folder');
      return { globalStore: { env: { saveDataDir: join(profile.base, 'plain-file', 'history') } } };
    },
    folder: (profile) => join(profile.base, 'plain-file', 'history'),
    // A folder that may be there at the next start stays in the settings.
    kept: true,
  },
];

for (const c of SETTINGS_CASES) {
  test(`a settings file with ${c.name}: every window works, copies are kept, the user is told of the folder`, async () => {
    current = profileWith(c.file);
    const app = await startApp({ profile: current });
    try {
      await assertWindowsWork(app);
      await assertCaptures(app, c.name);
      const notice = await shown(app, '[data-testid="notice-data-folder"]');
      if (c.folder) {
        const wanted = typeof c.folder === 'function' ? c.folder(current) : c.folder;
        assert.ok(notice?.includes(wanted), `the notice names ${wanted}: ${notice}`);
        assert.ok(notice.includes(dataDir(current)), `the notice names the folder in use: ${notice}`);
      } else {
        assert.equal(notice, null);
      }
      // The studio still saves its settings, and what it writes reads back.
      await app.call('preference', `await window.__TERVOX_TEST__.saveStore(); return true`);
      const saved = JSON.parse(readFileSync(storeFile(current), 'utf8')).globalStore;
      assert.equal(typeof saved.appearance, 'object');
      assert.equal(typeof saved.shortcut.clipboard, 'string');
      assert.equal(saved.env.saveDataDir, c.kept ? c.folder(current) : dataDir(current));
    } finally {
      await app.stop();
    }
  });
}

// ---- the sign-in reply ------------------------------------------------------------

test('a sign-in reply whose name and e-mail are objects: the user menu opens, after a restart too', async () => {
  const service = await startService();
  service.addUser({ username: 'dana', password: 'pw-dana', user: { id: 7, username: 'dana', email: { at: 'x' }, displayName: { first: 'D' } } });
  current = makeProfile();
  let app = await startSignedIn({ service, username: 'dana', password: 'pw-dana', profile: current });
  const openMenu = async () => {
    await app.call('preference', `document.querySelector('.user-profile-button').click(); return true`);
    return waitFor(() => shown(app, '.user-info-block', 'preference'), { what: 'the user menu' });
  };
  try {
    assert.equal((await openMenu()).trim(), 'dana');
    await assertWindowsWork(app);
    await app.stop();
    app = await startApp({ service, profile: current });
    await waitFor(() => app.call('preference', `return !!document.querySelector('.user-profile-button')`), { what: 'signed in again' });
    assert.equal((await openMenu()).trim(), 'dana');
    await assertWindowsWork(app);
  } finally {
    await app.stop();
    await service.stop();
  }
});

// ---- the gallery ---------------------------------------------------------------------

const GALLERY_FILE = (language) => `/tervox-ai-studio/prompts-${language}.json`;
const entry = (title, extra = {}) => ({
  title,
  content: `${title}: review the document.`,
  category: 'Served',
  author: 'Site',
  createdAt: '2024-01-19T00:00:00Z',
  ...extra,
});

const openPage = async (app, view, ready) => {
  await markToursSeen(app);
  await openView(app, view, ready);
};

const galleryTitles = (app) =>
  app.call('preference', `return [...document.querySelectorAll('[data-tour="prompts-gallery-card"] .card-title')].map((e) => e.textContent)`);

test('gallery entries with an object or a number for a title are left out, in the page and the cache; those with no author or date are kept', async () => {
  const service = await startService();
  for (const language of ['en-US', 'he-IL']) {
    service.setFile(GALLERY_FILE(language), {
      galleryPrompts: [
        entry('Good One'),
        entry({ text: 'object title' }),
        entry(7),
        entry('Good Two', { content: { x: 1 } }),
        entry('No Author', { author: null }),
        entry('No Date', { createdAt: undefined }),
        entry('Good Three'),
      ],
    });
  }
  current = profileWith({ globalStore: { appearance: { language: 'en-US' } } });
  const app = await startApp({ service, profile: current });
  try {
    await openPage(app, 'prompts/templates', '[data-tour="prompts-gallery-card"]');
    assert.deepEqual(await galleryTitles(app), ['Good One', 'No Author', 'No Date', 'Good Three']);
    const authors = await app.call('preference', `return [...document.querySelectorAll('[data-tour="prompts-gallery-card"]')].map((c) => c.innerText)`);
    assert.ok(!authors[1].includes('Site') && authors[2].includes('Site'), `the default author for none, the entry's own otherwise: ${authors}`);
    // Picking a prompt opens the editor with it.
    await app.call('preference', `document.querySelector('[data-tour="prompts-gallery-add"]').click(); return true`);
    await waitFor(() => app.call('preference', `return document.querySelector('.prompt-modal input')?.value === 'Good One'`), { what: 'the editor' });
    const cache = JSON.parse(await app.call('preference', `return localStorage.getItem('gallery_prompts_cache')`));
    assert.deepEqual(cache.data['he-IL'].map((e) => e.title), ['Good One', 'No Author', 'No Date', 'Good Three']);
    await assertWindowsWork(app);
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('a gallery of 100,000 entries per language keeps the web processes small, before and after the page opens', async () => {
  const service = await startService();
  const huge = { galleryPrompts: Array.from({ length: 100_000 }, (_, i) => entry(`Entry ${i}`)) };
  const text = JSON.stringify(huge);
  for (const language of ['en-US', 'he-IL']) service.setFile(GALLERY_FILE(language), text);
  current = profileWith({ globalStore: { appearance: { language: 'en-US' } } });
  const app = await startApp({ service, profile: current });
  try {
    await waitFor(() => app.call('preference', `return !!localStorage.getItem('gallery_prompts_cache')`), { what: 'the gallery cached', timeout: 30000 });
    const cache = JSON.parse(await app.call('preference', `return localStorage.getItem('gallery_prompts_cache')`));
    const kept = cache.data['en-US'].length;
    assert.ok(kept > 0 && kept < 100_000, `the cache holds a bounded list: ${kept}`);
    const before = webProcessMb(app);
    await openPage(app, 'prompts/templates', '[data-tour="prompts-gallery-card"]');
    const after = webProcessMb(app);
    assert.ok(before < 1024 && after < 1024, `web process ${before.toFixed(0)} MB before, ${after.toFixed(0)} MB with the gallery open`);
    assert.equal((await galleryTitles(app))[0], 'Entry 0');
  } finally {
    await app.stop();
    await service.stop();
  }
});

// ---- a history that cannot be written -----------------------------------------------

/** The database and its companions made immutable, or writable again. */
function setImmutable(profile, on) {
  const dir = dataDir(profile);
  const files = execFileSync('ls', [dir], { encoding: 'utf8' }).split('\n').filter((f) => /\.db(-wal|-shm)?$/.test(f));
  execFileSync('chattr', [on ? '+i' : '-i', ...files.map((f) => join(dir, f))]);
}

test('a history that stops taking writes: the copy shows its card while it waits, the user is told, and it is written once the history can be', async () => {
  current = makeProfile();
  const app = await startApp({ profile: current });
  try {
    await assertCaptures(app, 'before');
    setImmutable(current, true);
    const waiting = `waiting ${Date.now()}`;
    try {
      xclip('UTF8_STRING', waiting);
      await waitFor(() => shown(app, '[data-testid="notice-history-write"]'), { what: 'the notice', timeout: 30000 });
      await waitFor(async () => (await cards(app)).some((c) => c.includes(waiting)), { what: 'the card of the waiting copy' });
      assert.equal(sql(`SELECT id FROM history WHERE value = ${q(waiting)}`).length, 0);
    } finally {
      setImmutable(current, false);
    }
    await waitFor(() => sql(`SELECT id FROM history WHERE value = ${q(waiting)}`).length === 1, { what: 'the row of the waiting copy', timeout: 60000 });
    await assertCaptures(app, 'after');
    await waitFor(async () => (await shown(app, '[data-testid="notice-history-write"]')) === null, { what: 'the notice gone' });
  } finally {
    await app.stop();
  }
});

// ---- a part that throws --------------------------------------------------------------

test('a user menu or a view that throws leaves the window working and Logout reachable', async () => {
  current = makeProfile();
  const app = await startSignedIn({ profile: current });
  const studio = (body) => app.call('preference', body);
  try {
    // Past every check: the window's own state is given what no check lets in.
    await studio(`window.__TERVOX_TEST__.authStore.userInfo = { id: 1, displayName: { first: 'D' } }; return true`);
    await studio(`document.querySelector('.user-profile-button').click(); return true`);
    await waitFor(() => studio(`return !!document.querySelector('[data-testid="fault-logout"]')`), { what: 'Logout in the header' });
    assert.ok(await studio(`return document.querySelectorAll('.preference-sidebar .sidebar-entry').length > 0`), 'the sidebar stays');

    await studio(`window.__TERVOX_TEST__.promptsStore.prompts.push({ id: 'bad', title: { x: 1 }, content: 'c', isFavorite: false }); return true`);
    await openPage(app, 'prompts/workspace', '[data-testid="fault-notice"]');
    // Another view still shows.
    await studio(`window.__TERVOX_TEST__.promptsStore.prompts.pop(); return true`);
    await openPage(app, 'prompts/templates', '[data-tour="prompts-gallery-card"]');

    await studio(`document.querySelector('[data-testid="fault-logout"]').click(); return true`);
    await waitFor(() => studio(`return !!document.querySelector('.auth-overlay')`), { what: 'signed out' });
  } finally {
    await app.stop();
  }
});
