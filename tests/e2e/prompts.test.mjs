// The prompt pages in the real program against the test service: the
// gallery from the site, from the built-in prompts when the site is down or
// hangs, a gallery prompt kept across a restart, a studio edit that another
// window's save keeps, "Use" through the clipboard and the opener, and the
// improve tool's request and answer.
import { test as nodeTest } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeProfile, openedItems, sleep, startApp, waitFor, windowInfo, x } from './harness.mjs';
import { markToursSeen, openView, startService, startSignedIn } from './studioKit.mjs';

const test = (name, fn) => nodeTest(name, { timeout: 120000 }, fn);

const APP_ID = 'ai.tervox.agent';
const BUILT_IN_FIRST = { 'en-US': 'Corporate Governance Overview', 'he-IL': 'סקירת ממשל תאגידי' };
const GALLERY_FILE = (language) => `/tervox-ai-studio/prompts-${language}.json`;

const served = (language, titles) => ({
  galleryPrompts: titles.map((title) => ({
    title,
    content: `${title}: act as counsel and review the document.`,
    category: 'Served',
    author: 'Site',
    createdAt: '2024-01-19T00:00:00Z',
  })),
});

const storeFile = (profile) => join(profile.data, APP_ID, '.store.json');

/** A profile whose settings file starts with these global settings. */
function profileWith(globalStore) {
  const profile = makeProfile();
  mkdirSync(join(profile.data, APP_ID), { recursive: true });
  writeFileSync(storeFile(profile), JSON.stringify({ globalStore }));
  return profile;
}

const page = (app, body) => app.call('preference', body);

// The pages' guided tours are tested with the tours; here they would take the keys.
const openPage = async (app, view, ready) => {
  await markToursSeen(app);
  await openView(app, view, ready);
};


const galleryTitles = (app) => page(app, `return [...document.querySelectorAll('[data-tour="prompts-gallery-card"] .card-title')].map((e) => e.textContent)`);

/** Types into an input or text area as a user would, so React sees the change. */
const typeInto = (selector, text) => `
  const el = document.querySelector(${JSON.stringify(selector)});
  const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, ${JSON.stringify(text)});
  el.dispatchEvent(new Event('input', { bubbles: true }));
  return true;`;

const click = (selector) => `document.querySelector(${JSON.stringify(selector)}).click(); return true;`;

test('the gallery lists the prompts the site serves, in the interface language', async () => {
  const service = await startService();
  service.setFile(GALLERY_FILE('en-US'), served('en-US', ['Served One', 'Served Two']));
  service.setFile(GALLERY_FILE('he-IL'), served('he-IL', ['מוגש אחד']));
  const app = await startApp({ service, profile: profileWith({ appearance: { language: 'en-US' } }) });
  try {
    await openPage(app, 'prompts/templates', '[data-tour="prompts-gallery-card"]');
    assert.deepEqual(await galleryTitles(app), ['Served One', 'Served Two']);
    assert.equal(await page(app, `return document.querySelector('.add-button').textContent`), 'Add to My Prompts +');
    const cache = JSON.parse(await page(app, `return localStorage.getItem('gallery_prompts_cache')`));
    assert.deepEqual(cache.data['he-IL'].map((p) => p.title), ['מוגש אחד']);
  } finally {
    await app.stop();
    await service.stop();
  }
});

for (const [name, setUp] of [
  ['down', async (service) => service.stop()],
  [
    'hanging',
    async (service) => {
      for (const language of ['en-US', 'he-IL']) service.script(GALLERY_FILE(language), [{ hang: true }], { repeat: true });
    },
  ],
]) {
  test(`with the gallery site ${name} the windows show the built-in prompts without waiting for it`, async () => {
    const service = await startService();
    await setUp(service);
    const app = await startApp({ service, profile: profileWith({ appearance: { language: 'he-IL' } }) });
    try {
      // The site never answers (or is gone): the page can only be drawn if
      // nothing waits for it.
      await openPage(app, 'prompts/templates', '[data-tour="prompts-gallery-card"]');
      const titles = await galleryTitles(app);
      assert.equal(titles.length, 36);
      assert.equal(titles[0], BUILT_IN_FIRST['he-IL']);
    } finally {
      await app.stop();
      await service.stop().catch(() => {});
    }
  });
}

test('a download that ends after the start-up limit still fills the cache', async () => {
  const service = await startService();
  for (const language of ['en-US', 'he-IL']) {
    // Each of the three windows asks for both files.
    service.script(GALLERY_FILE(language), [{ body: served(language, [`Late ${language}`]), delayMs: 7000 }], { repeat: true });
  }
  const app = await startApp({ service, profile: profileWith({ appearance: { language: 'en-US' } }) });
  try {
    await openPage(app, 'prompts/templates', '[data-tour="prompts-gallery-card"]');
    const cached = await waitFor(
      async () => {
        const text = await page(app, `return localStorage.getItem('gallery_prompts_cache')`);
        return text && JSON.parse(text);
      },
      { timeout: 20000, what: 'the late gallery in the cache' },
    );
    assert.deepEqual(cached.data['en-US'].map((p) => p.title), ['Late en-US']);
    // The open gallery takes the late list as well.
    await waitFor(async () => (await galleryTitles(app))[0] === 'Late en-US', { what: 'the late list on the page' });
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('a gallery prompt added to My Prompts is confirmed twice and is still there after a restart', async () => {
  const profile = profileWith({ appearance: { language: 'en-US' } });
  const service = await startService();
  let app = await startApp({ service, profile });
  try {
    await openPage(app, 'prompts/templates', '[data-tour="prompts-gallery-add"]');
    await page(app, click('[data-tour="prompts-gallery-add"]'));
    await waitFor(() => page(app, `return document.querySelector('.prompt-modal input')?.value === ${JSON.stringify(BUILT_IN_FIRST['en-US'])}`), {
      what: 'the editor filled with the gallery prompt',
    });
    assert.equal(await page(app, `return document.querySelector('.prompt-modal .ant-modal-title').textContent`), 'Edit Prompt');
    await waitFor(() => page(app, `return !document.querySelector('.prompt-submit-button').disabled`), { what: 'Save enabled' });
    await page(app, click('.prompt-submit-button'));
    // The store's confirmation and the gallery page's own, both at once.
    await waitFor(
      () => page(app, `return [...document.querySelectorAll('.ant-message-notice')].filter((n) => n.innerText.includes('Prompt created successfully')).length === 2`),
      { what: 'the two success messages' },
    );
    await waitFor(() => existsSync(storeFile(profile)) && readFileSync(storeFile(profile), 'utf8').includes(BUILT_IN_FIRST['en-US']), {
      what: 'the prompt in the settings file',
    });
    await app.stop();

    app = await startApp({ service, profile });
    await openPage(app, 'prompts/workspace', '.workspace-response-item');
    const titles = await page(app, `return [...document.querySelectorAll('.workspace-response-item h5')].map((e) => e.textContent)`);
    assert.deepEqual(titles.sort(), [BUILT_IN_FIRST['en-US'], 'Legal Case Summary'].sort());
    const stored = JSON.parse(readFileSync(storeFile(profile), 'utf8')).promptsStore.prompts;
    assert.deepEqual(stored.at(-1).isFavorite, false);
    assert.equal('categoryId' in stored.at(-1), false);
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('a prompt edited in the studio is not undone by a save from the panel window', async () => {
  const profile = profileWith({ appearance: { language: 'en-US' } });
  const service = await startService();
  const app = await startApp({ service, profile });
  try {
    await openPage(app, 'prompts/workspace', '.workspace-response-item');
    await page(app, `document.querySelector('.workspace-response-item .action-button').click(); return true;`);
    await waitFor(() => page(app, `return document.querySelector('.prompt-modal input')?.value === 'Legal Case Summary'`), { what: 'the editor' });
    await page(app, typeInto('.prompt-modal input', 'Edited in the studio'));
    await waitFor(() => page(app, `return !document.querySelector('.prompt-submit-button').disabled`), { what: 'Save enabled' });
    await page(app, click('.prompt-submit-button'));
    await waitFor(() => readFileSync(storeFile(profile), 'utf8').includes('Edited in the studio'), { what: 'the studio save' });
    await waitFor(() => app.call('main', `return window.__TERVOX_TEST__.promptsStore.prompts[0].title === 'Edited in the studio'`), {
      what: 'the edit in the panel window',
    });

    await app.call('main', `await window.__TERVOX_TEST__.saveStore(); return true;`);
    const file = JSON.parse(readFileSync(storeFile(profile), 'utf8'));
    assert.equal(file.promptsStore.prompts[0].title, 'Edited in the studio');
    assert.equal(typeof file.promptsStore.prompts[0].updatedAt, 'number');
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('"Use" copies the prompt and opens the chosen chat service', async () => {
  const profile = profileWith({ appearance: { language: 'en-US' }, app: { favoriteAIService: 'claude' } });
  const service = await startService();
  const app = await startApp({ service, profile });
  try {
    await openPage(app, 'prompts/workspace', '.use-prompt-button');
    await page(app, click('.workspace-response-item .use-prompt-button'));
    await waitFor(() => openedItems(profile).length > 0, { what: 'the link handed to the desktop' });
    assert.deepEqual(openedItems(profile), [['open', 'https://claude.ai/new']]);
    const clip = await app.invoke('main', 'plugin:mor-clipboard|read_text');
    assert.ok(clip.ok, clip.error);
    assert.match(clip.value, /^Please summarize the following legal case/);
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('the improve tool sends its fields in order and shows the answer; a failure keeps the text', async () => {
  const service = await startService();
  service.addUser({ username: 'dana', password: 'pw-Dana1', token: 'tok-dana', user: { email: 'dana@example.com', name: 'Dana' } });
  service.script('/webhook/v2', [{ body: [{ responseContent: 'Improved:\\nstep one', responseTitle: 'T' }] }, { status: 500, body: 'down' }], {
    agentType: 'prompt_improver',
  });
  const app = await startSignedIn({ service, username: 'dana', password: 'pw-Dana1', profile: profileWith({ appearance: { language: 'he-IL' } }) });
  try {
    await openPage(app, 'prompts/tools', '.tools-textarea');
    await page(app, typeInto('.tools-textarea', '  review this lease \n'));
    await waitFor(() => page(app, `return !document.querySelector('.tools-action-button').disabled`), { what: 'the action enabled' });
    await page(app, click('.tools-action-button'));
    const request = await service.waitForRequest((r) => r.path === '/webhook/v2' && r.json?.agentType === 'prompt_improver');
    assert.deepEqual(Object.keys(JSON.parse(request.rawBody)), [
      'userToken', 'userEmail', 'agentType', 'inputType', 'customQuery', 'responseLang', 'inputContent',
    ]);
    assert.deepEqual(request.json, {
      userToken: 'tok-dana',
      userEmail: 'dana@example.com',
      agentType: 'prompt_improver',
      inputType: 'Text_Entered',
      customQuery: '',
      responseLang: 'he-IL',
      inputContent: 'review this lease',
    });
    // The client drops backslashes from the answer, so "\n" arrives as a plain "n".
    await waitFor(() => page(app, `return document.querySelector('.tools-textarea').value.startsWith('Improved:')`), { what: 'the answer' });
    assert.equal(await page(app, `return !!document.querySelector('.tools-copy-button')`), true);

    await page(app, typeInto('.tools-textarea', 'my own words'));
    await page(app, click('.tools-action-button'));
    await waitFor(() => page(app, `return !!document.querySelector('.tools-error')`), { what: 'the error text' });
    assert.equal(await page(app, `return document.querySelector('.tools-textarea').value`), 'my own words');
    assert.equal(await page(app, `return document.querySelector('.tools-error').textContent`), 'שגיאה: Error: API request failed with status 500');
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('Escape closes the prompt editor and leaves the studio window shown', async () => {
  const service = await startService();
  const app = await startApp({ service, profile: profileWith({ appearance: { language: 'en-US' } }) });
  try {
    await openPage(app, 'prompts/workspace', '.new-prompt-button');
    await page(app, click('.new-prompt-button'));
    await waitFor(() => page(app, `return document.activeElement?.closest('.prompt-modal') != null`), { what: 'the editor focused' });
    const xid = await app.xid('preference');
    x('xdotool', ['windowactivate', '--sync', String(xid)]);
    x('xdotool', ['key', 'Escape']);
    await waitFor(() => page(app, `return !document.querySelector('.prompt-modal input')`), { what: 'the editor closed' });
    await sleep(300); // nothing is to come: allow the time the window would take to hide
    assert.equal(windowInfo(xid).mapped, true);
    // With no dialog open, Escape hides the window as before.
    x('xdotool', ['key', 'Escape']);
    await waitFor(() => !windowInfo(xid).mapped, { what: 'the window hidden' });
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('Escape closes the My Prompts filter panel, a menu open in it first, and leaves the studio shown', async () => {
  const service = await startService();
  const app = await startApp({ service, profile: profileWith({ appearance: { language: 'en-US' } }) });
  try {
    await openPage(app, 'prompts/workspace', '.prompts-filter-button');
    const xid = await app.xid('preference');
    x('xdotool', ['windowactivate', '--sync', String(xid)]);
    const panelOpen = () => page(app, `return !!document.querySelector('.prompts-filter-panel')`);
    const menuOpen = () => page(app, `const m = document.querySelector('.ant-dropdown:not(.ant-dropdown-hidden)'); return !!m && m.getBoundingClientRect().height > 0`);
    await page(app, click('.prompts-filter-button'));
    await waitFor(panelOpen, { what: 'the filter panel open' });
    await page(app, click('.prompts-category-filter'));
    await waitFor(menuOpen, { what: 'the category menu open' });

    x('xdotool', ['key', 'Escape']);
    await waitFor(async () => !(await menuOpen()), { what: 'the menu closed' });
    await sleep(300); // nothing is to come: allow the time the panel or the window would take to go
    assert.deepEqual([await panelOpen(), windowInfo(xid).mapped], [true, true], 'the menu alone closed');

    x('xdotool', ['key', 'Escape']);
    await waitFor(async () => !(await panelOpen()), { what: 'the filter panel closed' });
    await sleep(300);
    assert.equal(windowInfo(xid).mapped, true, 'the studio still shown');
    // Nothing open any more: Escape hides the window as before.
    x('xdotool', ['key', 'Escape']);
    await waitFor(() => !windowInfo(xid).mapped, { what: 'the window hidden' });
  } finally {
    await app.stop();
    await service.stop();
  }
});

// Both pages that host the editor: how it opens there, and what it shows first.
for (const [where, view, open, first] of [
  ['My Prompts', 'prompts/workspace', '.new-prompt-button', ''],
  ['the gallery', 'prompts/templates', '[data-tour="prompts-gallery-add"]', BUILT_IN_FIRST['en-US']],
]) {
  test(`in ${where} the editor comes back from the category manager with what was typed`, async () => {
    const service = await startService();
    const app = await startApp({ service, profile: profileWith({ appearance: { language: 'en-US' } }) });
    const editor = () =>
      page(app, `const m = document.querySelector('.prompt-modal');
        return m && { title: m.querySelector('input').value, content: m.querySelector('textarea').value }`);
    try {
      await openPage(app, view, open);
      await page(app, click(open));
      await waitFor(async () => (await editor())?.title === first, { what: 'the editor open' });
      await page(app, typeInto('.prompt-modal input', 'A title typed by hand'));
      await page(app, typeInto('.prompt-modal textarea', 'A text typed by hand'));
      // The manager is reached through the category list, as a user reaches it.
      await page(app, `document.querySelector('.prompt-category-select .ant-select-selector, .prompt-category-select').dispatchEvent(new MouseEvent('mousedown', { bubbles: true })); return true`);
      await waitFor(() => page(app, `return !!document.querySelector('.manage-categories-link')`), { what: 'the category list' });
      await page(app, click('.manage-categories-link'));
      await waitFor(() => page(app, `return !!document.querySelector('.category-manager-close') && !document.querySelector('.prompt-modal')`), {
        what: 'the manager in place of the editor',
      });
      await page(app, click('.category-manager-close'));
      await waitFor(() => editor(), { what: 'the editor back' });
      assert.deepEqual(await editor(), { title: 'A title typed by hand', content: 'A text typed by hand' });
    } finally {
      await app.stop();
      await service.stop();
    }
  });
}

// ---- My Prompts: the category filter, the heart, Delete and the category manager ----

const LEGAL_CASE = 'Legal Case Summary';
/** Four prompts: one in each of two categories, two in "Leases", one in none; a category with none. */
const FILED = {
  prompts: [
    { id: '1', title: LEGAL_CASE, content: 'Summarise the case.', categoryId: '1', isFavorite: true },
    { id: '2', title: 'Rent review', content: 'Review the rent clause.', categoryId: '2', isFavorite: false },
    { id: '3', title: 'Break clause', content: 'Explain the break clause.', categoryId: '2', isFavorite: false },
    { id: '4', title: 'Unfiled note', content: 'A prompt in no category.', isFavorite: false },
  ],
  categories: [
    { id: '1', name: 'Legal Research', color: '#1890ff', promptCount: 1 },
    { id: '2', name: 'Leases', color: '#22c55e', promptCount: 2 },
    { id: '3', name: 'Unused', color: '#f59e0b', promptCount: 0 },
  ],
};

async function startFiled() {
  const profile = makeProfile();
  mkdirSync(join(profile.data, APP_ID), { recursive: true });
  writeFileSync(storeFile(profile), JSON.stringify({ globalStore: { appearance: { language: 'en-US' } }, promptsStore: FILED }));
  const service = await startService();
  const app = await startApp({ service, profile });
  await openPage(app, 'prompts/workspace', '.workspace-response-item');
  return { app, service, profile, stored: () => JSON.parse(readFileSync(storeFile(profile), 'utf8')).promptsStore };
}

/** The cards as listed: title, category tag and the heart's title. */
const cards = (app) =>
  page(app, `return [...document.querySelectorAll('.response-list > .workspace-response-item')].map((c) =>
    [c.querySelector('h5').textContent, c.querySelector('.prompt-category-tag').textContent, c.querySelector('.favorite-button').title])`);
const titles = async (app) => (await cards(app)).map(([title]) => title);
const toastShown = (app, text) =>
  waitFor(() => page(app, `return [...document.querySelectorAll('.ant-message-notice')].some((n) => n.textContent.includes(${JSON.stringify(text)}))`), {
    what: `the toast "${text}"`,
  });
/** Clicks the first element of `selector` on screen whose text is `text`, once it is there (closed dialogs linger hidden). */
const clickText = (app, selector, text) =>
  waitFor(() => page(app, `const el = [...document.querySelectorAll(${JSON.stringify(selector)})]
      .find((e) => e.getClientRects().length > 0 && e.textContent.trim() === ${JSON.stringify(text)});
    if (!el) return false; el.click(); return true;`), { what: `"${text}" in ${selector}` });
const OPEN_MENU = (menu) => `.ant-dropdown:not(.ant-dropdown-hidden) .${menu} .ant-dropdown-menu-item`;
const CONFIRM_BUTTON = '.ant-modal-confirm .ant-modal-confirm-btns button';
/** The text of the confirmation on screen, or null. */
const confirmation = (app) =>
  page(app, `return [...document.querySelectorAll('.ant-modal-confirm')].find((m) => m.getClientRects().length > 0)?.textContent ?? null`);
const CATEGORY_ENTRIES = OPEN_MENU('prompts-category-menu');

/** Opens the filter panel's category menu (the panel too, when closed); answers its entries. */
async function categoryMenu(app) {
  if (!(await page(app, `return !!document.querySelector('.prompts-category-filter')`))) await page(app, click('.prompts-filter-button'));
  await waitFor(() => page(app, `return !!document.querySelector('.prompts-category-filter')`), { what: 'the filter panel' });
  if (!(await page(app, `return !!document.querySelector(${JSON.stringify(CATEGORY_ENTRIES)})`))) await page(app, click('.prompts-category-filter'));
  return waitFor(() => page(app, `const items = [...document.querySelectorAll(${JSON.stringify(CATEGORY_ENTRIES)})]; return items.length > 0 && items.map((e) => e.textContent)`), {
    what: 'the category menu',
  });
}

/** Chooses an entry of the category menu and waits for the menu to close. */
async function chooseCategory(app, entry) {
  await categoryMenu(app);
  await clickText(app, CATEGORY_ENTRIES, entry);
  await waitFor(() => page(app, `return !document.querySelector(${JSON.stringify(CATEGORY_ENTRIES)})`), { what: 'the category menu closed' });
}

test('the category filter shows only the chosen category, and the favourites button narrows it', async () => {
  const { app, service, stored } = await startFiled();
  try {
    assert.deepEqual(await cards(app), [
      ['Break clause', 'Leases', 'Add to favorites'],
      [LEGAL_CASE, 'Legal Research', 'Remove from favorites'],
      ['Rent review', 'Leases', 'Add to favorites'],
      ['Unfiled note', 'No Category', 'Add to favorites'],
    ]);
    assert.deepEqual(await categoryMenu(app), ['All Categories', 'Category: Legal Research', 'Category: Leases', 'Category: Unused']);
    const category = (entry) => chooseCategory(app, entry);
    const favourites = () => page(app, click('.prompts-favorites-filter'));

    for (const [step, act, listed, filter] of [
      ['a category', () => category('Category: Leases'), ['Break clause', 'Rent review'], { showFavorites: false, categoryFilter: '2' }],
      ['favourites within it, none of them', favourites, [], { showFavorites: true, categoryFilter: '2' }],
      ['another category ends the favourites filter', () => category('Category: Legal Research'), [LEGAL_CASE], { showFavorites: false, categoryFilter: '1' }],
      ['a category with no prompts', () => category('Category: Unused'), [], { showFavorites: false, categoryFilter: '3' }],
      ['all categories, the unfiled prompt too', () => category('All Categories'), ['Break clause', LEGAL_CASE, 'Rent review', 'Unfiled note'], { showFavorites: false, categoryFilter: '' }],
      ['favourites over all', favourites, [LEGAL_CASE], { showFavorites: true, categoryFilter: '' }],
    ]) {
      await act();
      const shown = await waitFor(async () => {
        const now = await titles(app);
        return JSON.stringify(now) === JSON.stringify(listed) && now;
      }, { timeout: 5000, what: `${step}: ${listed.join(', ')}` }).catch(async () => titles(app));
      assert.deepEqual(shown, listed, step);
      if (listed.length === 0) {
        assert.deepEqual(
          await page(app, `return [document.querySelector('.prompts-empty .ant-empty-description')?.textContent, document.querySelector('.prompts-empty .create-first-prompt')?.textContent]`),
          ['No prompts yet', 'Create First Prompt'],
          `${step}: the empty state`,
        );
      }
      await waitFor(() => {
        const { showFavorites, categoryFilter } = stored().filters.myPrompts;
        return showFavorites === filter.showFavorites && categoryFilter === filter.categoryFilter;
      }, { what: `${step}: the filter in the settings file` });
    }
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('the heart marks a favourite and unmarks it, and Delete in the editor asks once and removes the prompt', async () => {
  const { app, service, stored } = await startFiled();
  const card = (title) => `[...document.querySelectorAll('.workspace-response-item')].find((c) => c.querySelector('h5').textContent === ${JSON.stringify(title)})`;
  try {
    for (const [heart, favourite] of [['Remove from favorites', true], ['Add to favorites', false]]) {
      await page(app, `${card('Rent review')}.querySelector('.favorite-button').click(); return true`);
      await waitFor(async () => (await cards(app)).find(([t]) => t === 'Rent review')[2] === heart, { what: `the heart: ${heart}` });
      await waitFor(() => stored().prompts.find((p) => p.id === '2').isFavorite === favourite, { what: `isFavorite ${favourite} in the settings file` });
    }

    const editorOpen = () => page(app, `return !!document.querySelector('.prompt-modal .prompt-delete-button')`);
    await page(app, `${card('Break clause')}.querySelector('.action-button').click(); return true`);
    await waitFor(editorOpen, { what: 'the editor of Break clause' });
    // Cancel in the confirmation keeps both the editor and the prompt.
    await page(app, click('.prompt-modal .prompt-delete-button'));
    await clickText(app, CONFIRM_BUTTON, 'Cancel');
    await waitFor(async () => (await confirmation(app)) === null, { what: 'the confirmation closed' });
    assert.equal(await editorOpen(), true);
    assert.deepEqual(await titles(app), ['Break clause', LEGAL_CASE, 'Rent review', 'Unfiled note']);

    await page(app, click('.prompt-modal .prompt-delete-button'));
    const asked = await waitFor(() => confirmation(app), { what: 'the confirmation' });
    assert.ok(asked.startsWith('Delete Prompt') && asked.includes('Are you sure you want to delete this prompt? This action cannot be undone.'), asked);
    await clickText(app, CONFIRM_BUTTON, 'Delete');
    await toastShown(app, 'Prompt deleted successfully');
    await waitFor(async () => !(await editorOpen()), { what: 'the editor closed' });
    assert.deepEqual(await titles(app), [LEGAL_CASE, 'Rent review', 'Unfiled note']);
    assert.equal(await confirmation(app), null, 'asked once');
    await waitFor(() => !stored().prompts.some((p) => p.id === '3'), { what: 'the prompt gone from the settings file' });
    assert.equal(stored().categories.find((c) => c.id === '2').promptCount, 1, 'its category counts one prompt less');
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('the category manager creates, renames and deletes a category, never one that holds prompts', async () => {
  const { app, service, stored } = await startFiled();
  const rows = () =>
    page(app, `return [...document.querySelectorAll('.category-manager tr.ant-table-row')].map((r) => {
      const tag = r.querySelector('.category-tag');
      return [tag.textContent, getComputedStyle(tag).color, r.querySelector('.category-delete-button').disabled];
    })`);
  // The form stays in the page while closed, hidden.
  const form = () => page(app, `const d = document.querySelector('.category-form-dialog');
    return !!d && d.getClientRects().length > 0 && { title: d.querySelector('.ant-modal-title').textContent, name: d.querySelector('input').value,
      color: d.querySelector('.category-color-select').textContent, ok: !d.querySelector('button.ant-btn-primary').disabled }`);
  const fill = async (name, color) => {
    await page(app, typeInto('.category-form-dialog input', name));
    await page(app, click('.category-form-dialog .category-color-select'));
    await clickText(app, OPEN_MENU('category-color-menu'), color);
    await waitFor(async () => (await form()).color === color, { what: `${color} chosen` });
  };
  // The OK button follows the name a render after the form is filled.
  const confirmForm = async () => {
    await waitFor(async () => (await form())?.ok, { what: 'the form ready to confirm' });
    await page(app, click('.category-form-dialog button.ant-btn-primary'));
  };
  try {
    await page(app, click('.manage-categories-button'));
    await waitFor(async () => (await rows()).length === 3, { what: 'the manager' });
    assert.deepEqual(await rows(), [
      ['Legal Research', 'rgb(24, 144, 255)', true],
      ['Leases', 'rgb(34, 197, 94)', true],
      ['Unused', 'rgb(245, 158, 11)', false],
    ], 'a category holding prompts cannot be deleted');

    await page(app, click('.category-manager .new-category-button'));
    assert.deepEqual(await waitFor(form, { what: 'the new category form' }), { title: 'New Category', name: '', color: 'Blue', ok: false });
    await page(app, typeInto('.category-form-dialog input', '   '));
    await waitFor(async () => (await form()).name === '   ', { what: 'the blank name' });
    assert.equal((await form()).ok, false, 'a blank name cannot be confirmed');
    await fill('Tenancy', 'Green');
    await confirmForm();
    await toastShown(app, 'Category created successfully');
    await waitFor(async () => (await rows()).length === 4, { what: 'the new row' });
    assert.deepEqual((await rows())[3], ['Tenancy', 'rgb(34, 197, 94)', false]);
    const created = stored().categories.at(-1);
    assert.deepEqual([created.name, created.color, created.promptCount], ['Tenancy', '#22c55e', 0]);
    assert.ok(!['1', '2', '3'].includes(created.id), 'an id of its own');

    await page(app, `document.querySelectorAll('.category-manager .category-edit-button')[3].click(); return true`);
    // The OK button follows the name a render after the form is filled.
    const editing = await waitFor(async () => {
      const f = await form();
      return f?.name === 'Tenancy' && f.ok && f;
    }, { what: 'the edit form' }).catch(() => form());
    assert.deepEqual(editing, { title: 'Edit Category', name: 'Tenancy', color: 'Green', ok: true });
    await fill('Tenancy law', 'Purple');
    await confirmForm();
    await toastShown(app, 'Category updated successfully');
    await waitFor(async () => (await rows())[3]?.[0] === 'Tenancy law', { what: 'the renamed row' });
    assert.deepEqual((await rows())[3], ['Tenancy law', 'rgb(168, 85, 247)', false]);
    await waitFor(() => stored().categories.at(-1).name === 'Tenancy law', { what: 'the rename in the settings file' });
    assert.deepEqual(stored().categories.at(-1), { ...created, name: 'Tenancy law', color: '#a855f7' }, 'same id, count and place');

    await page(app, `document.querySelectorAll('.category-manager .category-delete-button')[2].click(); return true`);
    await waitFor(async () => (await confirmation(app))?.includes('Are you sure you want to delete this category?'), { what: 'the confirmation' });
    await clickText(app, CONFIRM_BUTTON, 'Delete');
    await toastShown(app, 'Category deleted successfully');
    await waitFor(async () => (await rows()).length === 3, { what: 'the row gone' });
    assert.deepEqual((await rows()).map(([name]) => name), ['Legal Research', 'Leases', 'Tenancy law']);
    await waitFor(() => stored().categories.map((c) => c.name).join() === 'Legal Research,Leases,Tenancy law', { what: 'the settings file' });

    // The filter offers what the manager left.
    await page(app, click('.category-manager-close'));
    assert.deepEqual(await categoryMenu(app), ['All Categories', 'Category: Legal Research', 'Category: Leases', 'Category: Tenancy law']);
  } finally {
    await app.stop();
    await service.stop();
  }
});
