// Readability in the real program: the colours the pages compute for the
// header's icons, the highlighted sidebar entries, the prompt tools' box, a
// link in a copied HTML card, the kit's primary buttons, secondary texts and
// hints, the prompt pages' tags, the login card's links, About's links and
// the results' Copy button, against the background they are drawn on, in the
// light and the dark theme; and cards that follow the theme.
import { test as nodeTest, after } from 'node:test';
import assert from 'node:assert/strict';
import { makeProfile, startApp, waitFor, x } from './harness.mjs';
import { markToursSeen, openView, startService, startSignedIn, submitLogin } from './studioKit.mjs';
import { clipboardKit } from './clipboardKit.mjs';

const test = (name, fn) => nodeTest(name, { timeout: 120000 }, fn);

let service;
after(async () => service?.stop());

// Each element's text colour over its background (the first opaque one up
// the tree, partly transparent layers blended in), as a contrast ratio.
// An icon draws its colour as its own background, so it is measured against its parent's.
const MEASURE = `
  const parse = (c) => { const m = c.match(/[\\d.]+/g).map(Number); if (m.length === 3) m.push(1); return m; };
  const over = (top, base) => [0, 1, 2].map((i) => top[i] * top[3] + base[i] * (1 - top[3]));
  const background = (el) => {
    const layers = [];
    for (let e = el; e; e = e.parentElement) {
      const c = parse(getComputedStyle(e).backgroundColor);
      if (c[3] > 0) { layers.push(c); if (c[3] >= 1) break; }
    }
    let base = document.documentElement.classList.contains('dark') ? [0, 0, 0] : [255, 255, 255];
    for (const l of layers.reverse()) base = over(l, base);
    return base;
  };
  const lum = (rgb) => {
    const [r, g, b] = rgb.map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const ratio = (a, b) => { const p = lum(a), q = lum(b); return (Math.max(p, q) + 0.05) / (Math.min(p, q) + 0.05); };
  return Object.fromEntries(SELECTORS.map((sel) => {
    const el = document.querySelector(sel);
    if (!el) return [sel, null];
    const icon = [...el.classList].some((c) => c.startsWith('i-'));
    const bg = background(icon ? el.parentElement : el);
    return [sel, Math.round(ratio(over(parse(getComputedStyle(el).color), bg), bg) * 100) / 100];
  }));`;
const measure = (app, label, selectors) => app.call(label, `const SELECTORS = ${JSON.stringify(selectors)};` + MEASURE);

const STUDIO = [
  '.support-button',
  '.user-profile-button .i-lucide\\:chevron-down',
  '.sidebar-entry.is-active',
  '.sidebar-child[data-child="prompts/tools"]',
  '.tools-textarea',
];

/** The relative luminance of an element's own background (0 black, 1 white). */
const backgroundLuminance = (app, selector) =>
  app.call('preference', `
    const el = document.querySelector(${JSON.stringify(selector)});
    if (!el) return null;
    const [r, g, b] = getComputedStyle(el).backgroundColor.match(/[\\d.]+/g).map(Number).map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;`);

// Each view with the texts measured on it.
const KIT = [
  ['prompts/workspace', '.workspace-response-item', ['.new-prompt-button', '.workspace-response-item .prompt-category-tag']],
  ['prompts/templates', '.gallery-category', ['.gallery-category']],
  ['memory/workspace', '.memory-details', ['.memory-item .ant-typography-secondary', '.memory-item.selected .ant-typography-secondary', '.memory-details .ant-btn-primary']],
  ['documents/workspace', '.ant-upload-hint', ['.ant-upload-hint']],
];

for (const isDark of [false, true]) {
  test(`${isDark ? 'dark' : 'light'} theme: the header's icons, the highlighted sidebar entries and a copied link read at 4.5:1 or more`, async () => {
    service ??= await startService();
    service.addUser({ username: 'dana', password: 'reader-Pa55', token: 'tok-dana' });
    const profile = makeProfile({ store: { globalStore: { appearance: { language: 'en-US', isDark } } } });
    const app = await startSignedIn({ service, username: 'dana', password: 'reader-Pa55', profile });
    const kit = clipboardKit('contrast', () => profile);
    try {
      await app.invoke('preference', 'plugin:event|emit', { event: 'window-view-change', payload: { windowLabel: 'preference', view: 'prompts/tools' } });
      await waitFor(() => app.call('preference', `return document.documentElement.classList.contains('dark') === ${isDark} && !!document.querySelector('.tools-textarea')`), { what: 'the prompt tools' });
      const studio = await measure(app, 'preference', STUDIO);

      await kit.ownClipboard([
        ['text/html', '<p>See <a href="https://example.com/terms">the contract terms</a>.</p>'],
        ['UTF8_STRING', 'See the contract terms.'],
      ]);
      x('xdotool', ['key', '--clearmodifiers', 'alt+v']);
      await waitFor(() => app.call('main', `return !!document.querySelector('.html-view a')`), { what: 'the HTML card with its link' });
      const panel = await measure(app, 'main', ['.html-view a']);

      for (const [sel, r] of Object.entries({ ...studio, ...panel })) {
        assert.ok(r !== null, `${sel} is on the page`);
        assert.ok(r >= 4.5, `${sel}: ${r}:1`);
      }
    } finally {
      kit.end();
      await app.stop();
    }
  });
}

for (const isDark of [false, true]) {
  test(`${isDark ? 'dark' : 'light'} theme: primary buttons, secondary texts, upload hints and prompt tags read at 4.5:1 or more, and the page headers and tools card follow the theme`, async () => {
    service ??= await startService();
    service.addUser({ username: 'dana', password: 'reader-Pa55', token: 'tok-dana' });
    const profile = makeProfile({ store: { globalStore: { appearance: { language: 'en-US', isDark } } } });
    const app = await startSignedIn({ service, username: 'dana', password: 'reader-Pa55', profile });
    const page = (body) => app.call('preference', body);
    try {
      await waitFor(() => page(`return document.documentElement.classList.contains('dark') === ${isDark}`), { what: 'the theme' });
      // A prompt of the user's own, without a category, through the gallery's add.
      await openView(app, 'prompts/templates', '[data-tour="prompts-gallery-add"]');
      await page(`document.querySelector('[data-tour="prompts-gallery-add"]').click(); return true`);
      await waitFor(() => page(`const b = document.querySelector('.prompt-submit-button'); return !!b && !b.disabled`), { what: 'Save enabled' });
      await page(`document.querySelector('.prompt-submit-button').click(); return true`);
      await waitFor(() => page(`return !document.querySelector('.prompt-modal .ant-modal-container')`), { what: 'the editor closed' });

      const ratios = {};
      for (const [view, ready, selectors] of KIT) {
        await openView(app, view, view === 'memory/workspace' ? '.memory-item' : ready);
        if (view === 'memory/workspace') {
          await page(`document.querySelector('.memory-item').click(); return true`);
          await waitFor(() => page(`return !!document.querySelector(${JSON.stringify(ready)})`), { what: 'the item details' });
        }
        Object.assign(ratios, await measure(app, 'preference', selectors));
      }
      for (const [sel, r] of Object.entries(ratios)) {
        assert.ok(r !== null, `${sel} is on the page`);
        assert.ok(r >= 4.5, `${sel}: ${r}:1`);
      }

      // A white card in the dark theme, a dark one in the light theme, is a fault either way.
      const cards = {};
      for (const [view, selector] of [['about', '.page-header'], ['prompts/templates', '.page-header'], ['prompts/tools', '.prompt-tools-card']]) {
        await openView(app, view, selector);
        cards[`${view} ${selector}`] = await backgroundLuminance(app, selector);
      }
      for (const [card, l] of Object.entries(cards)) {
        assert.ok(l !== null, `${card} is on the page`);
        assert.ok(isDark ? l < 0.1 : l > 0.8, `${card}: background luminance ${l.toFixed(2)} in the ${isDark ? 'dark' : 'light'} theme`);
      }
    } finally {
      await app.stop();
    }
  });
}

for (const isDark of [false, true]) {
  test(`${isDark ? 'dark' : 'light'} theme: the login card's links, About's links and the results' Copy button read at 4.5:1 or more`, async () => {
    service ??= await startService();
    service.addUser({ username: 'dana', password: 'reader-Pa55', token: 'tok-dana' });
    const profile = makeProfile({ store: { globalStore: { appearance: { language: 'en-US', isDark } } } });
    const app = await startApp({ profile, service });
    const page = (body) => app.call('preference', body);
    try {
      await waitFor(() => page(`return document.documentElement.classList.contains('dark') === ${isDark} && document.querySelectorAll('.auth-links .ant-btn').length === 2`), { what: 'the login card' });
      const ratios = await measure(app, 'preference', ['.auth-links .ant-btn:first-child', '.auth-links .ant-btn:last-child']);
      await markToursSeen(app);
      await submitLogin(app, 'dana', 'reader-Pa55');
      await waitFor(() => page(`return !document.querySelector('.auth-overlay') && !!document.querySelector('.user-profile-button')`), { what: 'signed in' });
      for (const [view, selector] of [['about', '.about-page .ant-list-item-meta-description a'], ['agents/workspace', '.workspace-footer .copy-button']]) {
        await openView(app, view, selector);
        Object.assign(ratios, await measure(app, 'preference', [selector]));
      }
      for (const [sel, r] of Object.entries(ratios)) {
        assert.ok(r !== null, `${sel} is on the page`);
        assert.ok(r >= 4.5, `${sel}: ${r}:1`);
      }
    } finally {
      await app.stop();
    }
  });
}
