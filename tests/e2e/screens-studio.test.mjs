// The studio's pages as a user meets them in the 960 × 660 window: the
// sidebar's Settings and About in view, the prompt editor inside the window
// with its buttons, the prompt toasts with their texts, two card columns and
// the prompt pages' tooltip bubbles. Geometry is read from the real page.
import { test as nodeTest } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { makeProfile, pageAtRest, sleep, waitFor, x } from './harness.mjs';
import { openView, startService, startSignedIn } from './studioKit.mjs';

const test = (name, fn) => nodeTest(name, { timeout: 180000 }, fn);

const USER = { username: 'noa', password: 'noa-Pa55' };

/** A profile whose interface is in English. */
const profileIn = (language) => makeProfile({ store: { globalStore: { appearance: { language } } } });

const page = (app, body) => app.call('preference', body);
const click = (app, selector) =>
  page(app, `const el = document.querySelector(${JSON.stringify(selector)}); if (!el) return false; el.click(); return true;`);

async function signedIn({ tours = false, language = 'en-US' } = {}) {
  const service = await startService();
  service.addUser(USER);
  const app = await startSignedIn({ service, ...USER, tours, profile: profileIn(language) });
  return { app, service };
}

async function stop({ app, service }) {
  await app.stop();
  await service.stop();
}

/** Where the sidebar's parts are, in the window's own coordinates. */
const sidebarGeometry = (app) =>
  page(app, `
    const side = document.querySelector('.preference-sidebar');
    const box = (el) => { const r = el.getBoundingClientRect(); return { top: r.top, bottom: r.bottom }; };
    const about = [...side.querySelectorAll('.sidebar-entry')].at(-1);
    return {
      window: innerHeight,
      logo: box(side.querySelector('img')),
      settings: box(side.querySelector("[data-tab='general']")),
      about: box(about),
      scrolled: side.scrollTop,
      // Every entry shown without scrolling the list of entries either.
      entriesHidden: (() => { const n = side.querySelector('.sidebar-entries'); return n.scrollHeight - n.clientHeight; })(),
    };`);

function assertSidebarInView(g, what) {
  assert.equal(g.window, 660, 'the studio window is 660 px high');
  assert.ok(g.logo.top >= 0, `${what}: the logo is in view (top ${g.logo.top})`);
  assert.ok(g.settings.bottom <= g.window, `${what}: Settings ends at ${g.settings.bottom} in ${g.window}`);
  assert.ok(g.about.bottom <= g.window, `${what}: About ends at ${g.about.bottom} in ${g.window}`);
  assert.equal(g.scrolled, 0, `${what}: the sidebar is not scrolled`);
  assert.ok(g.entriesHidden <= 0, `${what}: ${g.entriesHidden} px of entries out of view`);
}

test('Settings and About are in view with each group unfolded, and the welcome tour leaves the logo in view and the page as it stood', async () => {
  const run = await signedIn({ tours: true });
  const { app } = run;
  try {
    const tour = () => page(app, `return document.querySelector('.tervox-tour .tervox-tour-dot.active') ? [...document.querySelectorAll('.tervox-tour-dot')].findIndex((d) => d.classList.contains('active')) : null`);
    await waitFor(async () => (await tour()) === 0, { what: 'the welcome tour' });
    for (let i = 1; i < 6; i++) {
      await click(app, '.tervox-tour-next');
      await waitFor(async () => (await tour()) === i, { what: `tour step ${i + 1}` });
    }
    // The last step's tooltip stands beside the highlighted My Prompts card.
    const overlap = await page(app, `
      const a = document.querySelector('.tervox-tour-tooltip').getBoundingClientRect();
      const b = document.querySelector("[data-tour='features-card-prompts']").getBoundingClientRect();
      return Math.max(0, Math.min(a.right, b.right) - Math.max(a.left, b.left)) * Math.max(0, Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top));`);
    await click(app, '.tervox-tour-next');
    await waitFor(async () => (await tour()) === null, { what: 'the tour gone' });
    assertSidebarInView(await sidebarGeometry(app), 'after the welcome tour');
    // The steps scroll their targets into view; the page stands as before the tour.
    const scrolled = await page(app, `
      const header = document.querySelector('.preference-header');
      const boxes = [document.querySelector('.content-wrapper')];
      for (let e = header; e; e = e.parentElement) boxes.push(e);
      return { header: header.getBoundingClientRect().top, scrolled: boxes.filter((b) => b.scrollTop !== 0).map((b) => b.className || b.tagName) };`);
    assert.deepEqual(scrolled, { header: 0, scrolled: [] }, 'the page after the welcome tour');

    for (const group of ['agents', 'documents', 'memory']) {
      await click(app, `[data-tab='${group}']`);
      await waitFor(() => page(app, `return !!document.querySelector("[data-child^='${group}/']")`), { what: `${group} unfolded` });
      assertSidebarInView(await sidebarGeometry(app), `with ${group} unfolded`);
    }
    assert.equal(overlap, 0, 'the last tooltip does not cover the My Prompts card');
  } finally {
    await stop(run);
  }
});

test('in Hebrew the slogan keeps to one line and every entry, Settings and About stay in view with each group unfolded', async () => {
  const run = await signedIn({ language: 'he-IL' });
  const { app } = run;
  try {
    const slogan = await page(app, `
      const brand = document.querySelector('.preference-sidebar img').parentElement;
      const s = brand.lastElementChild;
      const r = s.getBoundingClientRect(), b = brand.getBoundingClientRect();
      // Its line height is the font's own: two lines stand taller than twice the font size.
      return { oneLine: r.height < 2 * parseFloat(getComputedStyle(s).fontSize), inside: r.left >= b.left - 0.5 && r.right <= b.right + 0.5 };`);
    assert.deepEqual(slogan, { oneLine: true, inside: true }, 'the slogan on one line, inside the sidebar');
    for (const group of ['agents', 'documents', 'memory']) {
      await click(app, `[data-tab='${group}']`);
      await waitFor(() => page(app, `return !!document.querySelector("[data-child^='${group}/']")`), { what: `${group} unfolded` });
      assertSidebarInView(await sidebarGeometry(app), `in Hebrew with ${group} unfolded`);
    }
  } finally {
    await stop(run);
  }
});

test('a view event leaves the content where it is scrolled and the dashboard in place; Dashboard highlights itself, keeps the page and goes to the top', async () => {
  const run = await signedIn();
  const { app } = run;
  const content = () => page(app, `const c = document.querySelector('.content-wrapper'); return { view: c.dataset.view, top: c.scrollTop, kept: document.querySelector('.home-container')?.dataset.mark === 'kept' }`);
  try {
    await openView(app, 'home', '.home-container');
    await page(app, `document.querySelector('.home-container').dataset.mark = 'kept'; document.querySelector('.content-wrapper').scrollTop = 120; return true`);
    await waitFor(async () => (await content()).top > 0, { what: 'the dashboard scrolled' });
    const scrolled = (await content()).top;
    // "workspace", which the agent window sends, shows the same dashboard.
    await app.invoke('preference', 'plugin:event|emit', { event: 'window-view-change', payload: { windowLabel: 'preference', view: 'workspace' } });
    await waitFor(async () => (await content()).view === 'workspace', { what: 'the view "workspace"' });
    assert.deepEqual(await content(), { view: 'workspace', top: scrolled, kept: true });
    assert.equal(await page(app, `return document.querySelectorAll('.preference-sidebar .is-active').length`), 0, 'no entry highlighted');

    await click(app, "[data-tab='dashboard']");
    await waitFor(() => page(app, `return !!document.querySelector("[data-tab='dashboard'].is-active")`), { what: 'Dashboard highlighted' });
    await waitFor(async () => (await content()).top === 0, { what: 'the content at its top' });
    assert.deepEqual(await content(), { view: 'dashboard', top: 0, kept: true });
  } finally {
    await stop(run);
  }
});

const toastTexts = (app) => page(app, `return [...document.querySelectorAll('.ant-message-notice')].map((n) => n.textContent.trim())`);

/** The editor's frame and buttons against the window's height. */
const editorGeometry = (app) =>
  page(app, `
    const box = (sel) => { const el = document.querySelector(sel); if (!el) return null; const r = el.getBoundingClientRect(); return { top: r.top, bottom: r.bottom }; };
    return {
      window: innerHeight,
      frame: box('.prompt-modal .ant-modal-container'),
      body: (() => { const b = document.querySelector('.prompt-modal .ant-modal-body'); return { scrolls: getComputedStyle(b).overflowY, tall: b.scrollHeight > b.clientHeight }; })(),
      buttons: Object.fromEntries(['submit', 'cancel', 'delete'].map((n) => [n, box('.prompt-' + n + '-button')])),
    };`);

function assertEditorFits(g, buttons, what) {
  assert.ok(g.frame.bottom - g.frame.top <= 0.85 * g.window + 1, `${what}: the dialog is ${g.frame.bottom - g.frame.top} px high in ${g.window}`);
  assert.ok(g.frame.top >= 0 && g.frame.bottom <= g.window, `${what}: the dialog is inside the window`);
  assert.equal(g.body.scrolls, 'auto', `${what}: the body scrolls`);
  for (const name of buttons) {
    const b = g.buttons[name];
    assert.ok(b, `${what}: ${name} shown`);
    assert.ok(b.top >= g.frame.top && b.bottom <= g.frame.bottom, `${what}: ${name} at ${b.top}–${b.bottom} is in view`);
  }
}

test('the prompt editor fits the window with its buttons in view, and creating and editing say so', async () => {
  const run = await signedIn();
  const { app } = run;
  try {
    await openView(app, 'prompts/workspace', '.new-prompt-button');
    await click(app, '.new-prompt-button');
    await waitFor(() => page(app, `return !!document.querySelector('.prompt-modal .prompt-submit-button')`), { what: 'the new-prompt editor' });
    await pageAtRest(app); // the editor zooms in
    assertEditorFits(await editorGeometry(app), ['submit', 'cancel'], 'new prompt');

    await page(app, `
      const set = (el, v) => { Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, v); el.dispatchEvent(new Event('input', { bubbles: true })); };
      set(document.querySelector('.prompt-modal input'), 'Lease review');
      set(document.querySelector('.prompt-modal textarea'), 'Review this lease for unusual clauses.');
      return true;`);
    await waitFor(() => page(app, `return !document.querySelector('.prompt-submit-button').disabled`), { what: 'Create enabled' });
    await click(app, '.prompt-submit-button');
    await waitFor(async () => (await toastTexts(app)).includes('Prompt created successfully'), { what: 'the create toast' });

    await waitFor(() => page(app, `return !document.querySelector('.prompt-modal .ant-modal-container')`), { what: 'the editor closed' });
    // The card's first quick action is Edit.
    await page(app, `document.querySelectorAll('.workspace-response-item .card-actions .action-button')[0].click(); return true`);
    await waitFor(() => page(app, `return document.querySelector('.prompt-modal input')?.value === 'Lease review'`), { what: 'the edit editor' });
    await pageAtRest(app); // the editor zooms in
    assertEditorFits(await editorGeometry(app), ['submit', 'cancel', 'delete'], 'edit prompt');
    await waitFor(() => page(app, `return !document.querySelector('.prompt-submit-button').disabled`), { what: 'Save enabled' });
    await click(app, '.prompt-submit-button');
    await waitFor(async () => (await toastTexts(app)).includes('Prompt updated successfully'), { what: 'the edit toast' });
    assert.deepEqual((await toastTexts(app)).filter((t) => t === ''), [], 'no toast without text');
  } finally {
    await stop(run);
  }
});

test('adding a gallery prompt shows the two confirmations, each with its text', async () => {
  const run = await signedIn();
  const { app } = run;
  try {
    await openView(app, 'prompts/templates', '[data-tour="prompts-gallery-add"]');
    await click(app, '[data-tour="prompts-gallery-add"]');
    await waitFor(() => page(app, `return !!document.querySelector('.prompt-modal input')?.value`), { what: 'the editor filled' });
    await waitFor(() => page(app, `return !document.querySelector('.prompt-submit-button').disabled`), { what: 'Save enabled' });
    // The sign-in's own toast may still be up: the count starts once it is gone.
    await waitFor(async () => (await toastTexts(app)).length === 0, { what: 'no toast left from signing in', timeout: 15000 });
    // Every toast from here on, kept after it leaves.
    await page(app, `window.__toasts = [];
      new MutationObserver(() => {
        for (const n of document.querySelectorAll('.ant-message-notice')) if (!window.__toasts.includes(n)) window.__toasts.push(n);
      }).observe(document.body, { childList: true, subtree: true });
      return true`);
    const toasts = () => page(app, `return window.__toasts.map((n) => n.textContent.trim())`);
    const t0 = Date.now();
    await click(app, '.prompt-submit-button');
    // The store's confirmation and the gallery page's own.
    await waitFor(async () => (await toasts()).length >= 2, { what: 'two toasts' });
    // Nothing is to come: a third toast would follow within five times the first two's time.
    await sleep(Math.max(5 * (Date.now() - t0), 1000));
    assert.deepEqual(await toasts(), ['Prompt created successfully', 'Prompt created successfully']);
  } finally {
    await stop(run);
  }
});

test('My Prompts and the gallery show two columns, and the pages’ tooltips are narrow bubbles', async () => {
  const run = await signedIn();
  const { app } = run;
  try {
    const columns = (list) =>
      page(app, `
        const cards = [...document.querySelectorAll(${JSON.stringify(list)})].slice(0, 2).map((c) => c.getBoundingClientRect());
        return { width: innerWidth, cards: cards.length, sameRow: cards.length === 2 && Math.abs(cards[0].top - cards[1].top) < 1 };`);
    await openView(app, 'prompts/templates', '[data-tour="prompts-gallery-card"]');
    const gallery = await columns('.response-list > [data-tour="prompts-gallery-card"]');
    assert.ok(gallery.width >= 768);
    assert.deepEqual(gallery, { width: gallery.width, cards: 2, sameRow: true }, 'the gallery');

    // Two prompts of the user's, through the gallery's add.
    for (let i = 0; i < 2; i++) {
      await page(app, `document.querySelectorAll('[data-tour="prompts-gallery-add"]')[${i}].click(); return true`);
      await waitFor(() => page(app, `return !!document.querySelector('.prompt-submit-button') && !document.querySelector('.prompt-submit-button').disabled`), { what: 'Save enabled' });
      await click(app, '.prompt-submit-button');
      await waitFor(() => page(app, `return !document.querySelector('.prompt-modal .ant-modal-container')`), { what: 'the editor closed' });
    }
    await openView(app, 'prompts/workspace', '.workspace-response-item');
    const mine = await columns('.response-list > .workspace-response-item, .response-list > * > .workspace-response-item');
    assert.deepEqual(mine, { width: mine.width, cards: 2, sameRow: true }, 'My Prompts');

    await click(app, '.new-prompt-button');
    await waitFor(() => page(app, `return !!document.querySelector('.prompt-modal .ant-form-item-label svg, .prompt-modal .ant-form-item-label [style*="help"]')`), { what: 'the editor' });
    await page(app, `
      const icon = [...document.querySelectorAll('.prompt-modal .ant-form-item-label *')].find((e) => e.style.cursor === 'help');
      icon.dispatchEvent(new MouseEvent('mouseover', { bubbles: true }));
      icon.dispatchEvent(new MouseEvent('mouseenter', { bubbles: false }));
      return true;`);
    const bubble = await waitFor(
      () =>
        page(app, `
          const c = [...document.querySelectorAll('.ant-tooltip-container')].find((e) => e.offsetParent !== null);
          if (!c) return null;
          const s = getComputedStyle(c);
          return { maxWidth: s.maxWidth, padding: s.padding, radius: s.borderRadius, width: c.getBoundingClientRect().width };`),
      { what: 'the help tooltip' },
    );
    assert.equal(bubble.maxWidth, '300px');
    assert.equal(bubble.padding, '12px 16px');
    assert.equal(bubble.radius, '8px');
    assert.ok(bubble.width <= 300, `the bubble is ${bubble.width} px wide`);
  } finally {
    await stop(run);
  }
});

test('Local Memory with an item selected gives the details a usable width, the close button and no sideways scrolling', async () => {
  const run = await signedIn();
  const { app } = run;
  try {
    // The studio opens at its minimum size, 960 × 660: the one size to measure.
    await openView(app, 'memory/workspace', '.memory-item');
    await click(app, '.memory-item');
    await waitFor(() => page(app, `return !!document.querySelector('.memory-details .memory-details-close')`), { what: 'the item details' });
    await pageAtRest(app);
    const g = await page(app, `
      const rect = (el) => { const r = el.getBoundingClientRect(); return { left: r.left, right: r.right, width: r.width }; };
      const details = document.querySelector('.memory-details');
      const list = document.querySelector('.memory-list');
      const sideways = (el) => el.scrollWidth - el.clientWidth;
      return {
        window: innerWidth,
        details: rect(details),
        close: rect(document.querySelector('.memory-details-close')),
        source: rect(document.querySelector('.memory-details .memory-source')),
        list: getComputedStyle(list).display === 'none' ? null : rect(list),
        sideways: Object.fromEntries([['details', details], ['page', document.querySelector('.memory-page')], ['content', document.querySelector('.content-wrapper')]].map(([n, el]) => [n, sideways(el)])),
      };`);
    assert.equal(g.window, 960, 'the studio window is 960 px wide');
    assert.ok(g.details.width >= 320, `the details are ${g.details.width} px wide`);
    assert.ok(g.source.width >= 260, `the source text is ${g.source.width} px wide`);
    assert.ok(g.close.left >= g.details.left && g.close.right <= g.details.right, `the close button at ${g.close.left}–${g.close.right} is inside the details at ${g.details.left}–${g.details.right}`);
    if (g.list) assert.ok(g.list.width >= 320, `beside the details the list is ${g.list.width} px wide`);
    assert.deepEqual(g.sideways, { details: 0, page: 0, content: 0 }, 'nothing scrolls sideways');
  } finally {
    await stop(run);
  }
});

test('in Hebrew the open filter panel of My Prompts covers no card', async () => {
  const run = await signedIn({ language: 'he-IL' });
  const { app } = run;
  try {
    await openView(app, 'prompts/templates', '[data-tour="prompts-gallery-add"]');
    await click(app, '[data-tour="prompts-gallery-add"]');
    await waitFor(() => page(app, `const b = document.querySelector('.prompt-submit-button'); return !!b && !b.disabled`), { what: 'Save enabled' });
    await click(app, '.prompt-submit-button');
    await waitFor(() => page(app, `return !document.querySelector('.prompt-modal .ant-modal-container')`), { what: 'the editor closed' });
    await openView(app, 'prompts/workspace', '.workspace-response-item .prompt-category-tag');
    await click(app, '.prompts-filter-button');
    await waitFor(() => page(app, `return !!document.querySelector('.prompts-filter-panel')`), { what: 'the filter panel' });
    const g = await page(app, `
      const rect = (el) => { const r = el.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
      return {
        dir: document.documentElement.dir,
        panel: rect(document.querySelector('.prompts-filter-panel')),
        page: rect(document.querySelector('.content-wrapper')),
        cards: [...document.querySelectorAll('.workspace-response-item')].map(rect),
      };`);
    assert.equal(g.dir, 'rtl');
    const overlaps = (a, b) => Math.min(a.right, b.right) > Math.max(a.left, b.left) && Math.min(a.bottom, b.bottom) > Math.max(a.top, b.top);
    g.cards.forEach((card, i) => assert.ok(!overlaps(g.panel, card), `the panel ${JSON.stringify(g.panel)} covers card ${i + 1} ${JSON.stringify(card)}`));
    assert.ok(g.panel.left >= g.page.left && g.panel.right <= g.page.right, `the panel ${JSON.stringify(g.panel)} stays on the page ${JSON.stringify(g.page)}`);
  } finally {
    await stop(run);
  }
});

/** Drops a small Word document on the open wizard's upload area. */
const dropDocument = (app, name = 'lease.docx') =>
  page(app, `
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array([80, 75, 3, 4])], ${JSON.stringify(name)}, { type: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document' }));
    const area = document.querySelector('.ant-upload-drag');
    area.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: dt }));
    area.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: dt }));
    return true;`);

/** Types into a box as a user would, so that the page hears it. */
const typeInto = (app, selector, text) =>
  page(app, `
    const el = document.querySelector(${JSON.stringify(selector)});
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, ${JSON.stringify(text)});
    el.dispatchEvent(new Event('input', { bubbles: true }));
    return true;`);

// The box's own direction, which places its placeholder and its text; "auto"
// resolves it from the content while the computed style still says the page's.
const directionOf = (app, selector) => page(app, `const el = document.querySelector(${JSON.stringify(selector)}); return el && (el.matches(':dir(rtl)') ? 'rtl' : 'ltr')`);

test('in Hebrew the empty text boxes of the prompt editor, the category manager and the document instructions start at the right, and follow what is typed', async () => {
  const run = await signedIn({ language: 'he-IL' });
  const { app } = run;
  try {
    const boxes = [];
    await openView(app, 'prompts/workspace', '.new-prompt-button');
    await click(app, '.new-prompt-button');
    await waitFor(() => page(app, `return !!document.querySelector('.prompt-modal textarea')`), { what: 'the prompt editor' });
    boxes.push(['the prompt title', '.prompt-modal input'], ['the prompt text', '.prompt-modal textarea']);
    for (const [what, selector] of boxes) {
      assert.equal(await directionOf(app, selector), 'rtl', `${what}, empty`);
      await typeInto(app, selector, 'Lease review');
      await waitFor(async () => (await directionOf(app, selector)) === 'ltr', { timeout: 5000, what: `${what} left to right once English is typed` });
    }
    await click(app, '.prompt-cancel-button');
    await waitFor(() => page(app, `return !document.querySelector('.prompt-modal .ant-modal-container')`), { what: 'the editor closed' });

    await click(app, '.manage-categories-button');
    await waitFor(() => page(app, `return !!document.querySelector('.category-manager .new-category-button')`), { what: 'the category manager' });
    await click(app, '.category-manager .new-category-button');
    await waitFor(() => page(app, `return !!document.querySelector('.category-form-dialog input')`), { what: 'the new-category form' });
    assert.equal(await directionOf(app, '.category-form-dialog input'), 'rtl', 'the category name, empty');

    await openView(app, 'documents/workspace', '[data-wizard="generator"] .ant-upload-drag');
    await dropDocument(app);
    await waitFor(() => page(app, `const b = document.querySelector('.document-next-button'); return !!b && !b.disabled`), { what: 'Next enabled' });
    await click(app, '.document-next-button');
    await waitFor(() => page(app, `return !!document.querySelector('.documents-page textarea')?.offsetParent`), { what: 'the instructions step' });
    assert.equal(await directionOf(app, '.documents-page textarea'), 'rtl', 'the document instructions, empty');
  } finally {
    await stop(run);
  }
});

/** The part of each box hidden below the window or under the edge of a box around it that clips. */
const belowTheFold = (app, selectors) =>
  page(app, `
    return Object.fromEntries(${JSON.stringify(selectors)}.map((sel) => {
      const el = document.querySelector(sel);
      if (!el) return [sel, null];
      const r = el.getBoundingClientRect();
      let bottom = innerHeight;
      for (let up = el.parentElement; up; up = up.parentElement) {
        if (getComputedStyle(up).overflowY !== 'visible') bottom = Math.min(bottom, up.getBoundingClientRect().bottom);
      }
      return [sel, Math.max(0, Math.round(r.bottom - bottom))];
    }));`);

test('at the default 960 × 660 the tools’ action and the chosen document with Next show without scrolling; the editor keeps a 200 px content box and scrolls its body to Category', async () => {
  for (const language of ['en-US', 'he-IL']) {
    const run = await signedIn({ language });
    const { app } = run;
    try {
      assert.deepEqual(await page(app, 'return [innerWidth, innerHeight]'), [960, 660], 'the studio at its default size');
      const hidden = {};
      await openView(app, 'prompts/tools', '.prompt-tools-card');
      await typeInto(app, '.tools-textarea', 'Review this lease');
      Object.assign(hidden, await belowTheFold(app, ['.tools-action-button']));

      await openView(app, 'documents/workspace', '[data-wizard="generator"] .ant-upload-drag');
      await dropDocument(app);
      await waitFor(() => page(app, `return !!document.querySelector('.document-file-info')`), { what: 'the chosen document' });
      // The page brings the block into view once the file has been read: wait for that, then measure.
      const fileBlock = ['.document-file-info', '.document-next-button'];
      await waitFor(async () => Object.values(await belowTheFold(app, fileBlock)).every((px) => px === 0), { timeout: 5000, what: 'the chosen document in view' }).catch(() => {});
      Object.assign(hidden, await belowTheFold(app, fileBlock));

      await openView(app, 'prompts/workspace', '.new-prompt-button');
      await click(app, '.new-prompt-button');
      await waitFor(() => page(app, `return !!document.querySelector('.prompt-modal .prompt-category-select')`), { what: 'the prompt editor' });
      await pageAtRest(app); // the editor slides in; measured where it stops
      assert.equal(await page(app, `return document.querySelector('.prompt-modal .prompt-content-input').offsetHeight`), 200, `${language}: the content box`);
      Object.assign(hidden, await belowTheFold(app, ['.prompt-modal .prompt-submit-button']));
      await page(app, `const body = document.querySelector('.prompt-modal .ant-modal-body'); body.scrollTop = body.scrollHeight; return true`);
      Object.assign(hidden, await belowTheFold(app, ['.prompt-modal .prompt-category-select', '.prompt-modal .prompt-submit-button']));
      for (const [sel, px] of Object.entries(hidden)) {
        assert.ok(px !== null, `${language}: ${sel} is on the page`);
        assert.equal(px, 0, `${language}: ${px} px of ${sel} below the fold`);
      }
    } finally {
      await stop(run);
    }
  }
});

/** Words of the gallery's category tags that a line break cuts (a break after a hyphen is the word's own), and tags over two lines. */
const brokenTags = (app) =>
  page(app, `
    const broken = [], tall = [];
    for (const tag of document.querySelectorAll('.gallery-category')) {
      const lines = new Set();
      const walker = document.createTreeWalker(tag, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (const m of node.data.matchAll(/[^\\s-]+/g)) {
          const range = document.createRange();
          range.setStart(node, m.index);
          range.setEnd(node, m.index + m[0].length);
          const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
          if (tops.size > 1) broken.push(m[0]);
          tops.forEach((t) => lines.add(t));
        }
      }
      if (lines.size > 2) tall.push(tag.textContent);
    }
    return { tags: document.querySelectorAll('.gallery-category').length, broken, tall };`);

test('the gallery’s category tags break between words only, over two lines at most', async () => {
  for (const language of ['en-US', 'he-IL']) {
    const run = await signedIn({ language });
    const { app } = run;
    try {
      await openView(app, 'prompts/templates', '.gallery-category');
      const g = await brokenTags(app);
      assert.ok(g.tags > 0, `${language}: tags on the page`);
      assert.deepEqual({ broken: g.broken, tall: g.tall }, { broken: [], tall: [] }, `${language}: tags in a 960 px window`);
    } finally {
      await stop(run);
    }
  }
});

// Screenshots of the welcome tour, the studio's pages, Local Memory with an
// item open, My Prompts' filter panel and the editor in both languages and
// themes, to look at by eye: STUDIO_SCREENSHOTS=DIR.
const shots = process.env.STUDIO_SCREENSHOTS;
const VIEWS = [
  ['dashboard', '.home-features-grid'],
  ['prompts/workspace', '.new-prompt-button'],
  ['prompts/templates', '[data-tour="prompts-gallery-card"]'],
  ['prompts/tools', '.prompt-tools-card'],
  ['agents/workspace', '.workspace-page'],
  ['agents/templates', '.content-wrapper .content-wrapper, .content-wrapper > *'],
  ['documents/workspace', '.documents-page'],
  ['documents/compare', '.content-wrapper > *'],
  ['memory/workspace', '.content-wrapper > *'],
  ['general', '.settings-item'],
  ['about', '.content-wrapper > *'],
];
nodeTest('screenshots of the studio in both languages and themes', { skip: !shots, timeout: 900000 }, async () => {
  mkdirSync(shots, { recursive: true });
  for (const language of ['he-IL', 'en-US']) {
    for (const dark of [false, true]) {
      const profile = makeProfile({ store: { globalStore: { appearance: { language, theme: dark ? 'dark' : 'light', isDark: dark } } } });
      const service = await startService();
      service.addUser(USER);
      const app = await startSignedIn({ service, ...USER, profile, tours: true });
      const snap = async (name) => {
        await pageAtRest(app);
        const xid = String(await app.xid('preference'));
        x('xdotool', ['windowactivate', '--sync', xid]);
        execFileSync('import', ['-window', xid, join(shots, `${name}-${language}-${dark ? 'dark' : 'light'}.png`)]);
      };
      try {
        const tour = () => page(app, `return document.querySelector('.tervox-tour .tervox-tour-dot.active') ? [...document.querySelectorAll('.tervox-tour-dot')].findIndex((d) => d.classList.contains('active')) : null`);
        await waitFor(async () => (await tour()) === 0, { what: 'the welcome tour' });
        await snap('tour-welcome-1');
        for (let i = 1; i < 6; i++) {
          await click(app, '.tervox-tour-next');
          await waitFor(async () => (await tour()) === i, { what: `tour step ${i + 1}` });
          await snap(`tour-welcome-${i + 1}`);
        }
        await click(app, '.tervox-tour-next');
        await page(app, `for (const t of ['welcome', 'my_prompts', 'gallery_prompts', 'prompt_tools']) localStorage.setItem('tour_' + t + '_completed', 'true'); return true`);
        for (const [view, ready] of VIEWS) {
          await openView(app, view, ready).catch(() => {});
          await snap(`view-${view.replace('/', '-')}`);
        }
        await openView(app, 'memory/workspace', '.memory-item');
        await click(app, '.memory-item');
        await waitFor(() => page(app, `return !!document.querySelector('.memory-details')`), { what: 'the item details' });
        await snap('memory-item-selected');
        await openView(app, 'prompts/templates', '[data-tour="prompts-gallery-add"]');
        await click(app, '[data-tour="prompts-gallery-add"]');
        await waitFor(() => page(app, `const b = document.querySelector('.prompt-submit-button'); return !!b && !b.disabled`), { what: 'Save enabled' });
        await click(app, '.prompt-submit-button');
        await waitFor(() => page(app, `return !document.querySelector('.prompt-modal .ant-modal-container')`), { what: 'the editor closed' });
        await openView(app, 'prompts/workspace', '.workspace-response-item');
        await click(app, '.prompts-filter-button');
        await snap('prompts-filter-panel');
        await click(app, '.prompts-filter-button');
        await click(app, '.new-prompt-button');
        await waitFor(() => page(app, `return !!document.querySelector('.prompt-modal .prompt-submit-button')`), { what: 'the editor' });
        // The dialog zooms in: shot once it stands at its full width.
        await waitFor(() => page(app, `const b = document.querySelector('.prompt-modal .ant-modal-container'); return !!b && Math.abs(b.getBoundingClientRect().width - b.offsetWidth) < 1`), { what: 'the editor at rest' });
        await sleep(300);
        await snap('dialog-prompt-editor');
        await page(app, `const body = document.querySelector('.prompt-modal .ant-modal-body'); body.scrollTop = body.scrollHeight; return true`);
        await snap('dialog-prompt-editor-scrolled');
        await click(app, '.prompt-cancel-button');
        await openView(app, 'documents/workspace', '[data-wizard="generator"] .ant-upload-drag');
        await dropDocument(app, 'חוזה שכירות - Acme (v1).docx');
        await waitFor(() => page(app, `return !!document.querySelector('.document-file-info')`), { what: 'the chosen document' });
        await snap('documents-chosen-file');
      } finally {
        await app.stop();
        await service.stop();
      }
    }
  }
});
