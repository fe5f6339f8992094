// The clipboard panel as a user sees it, in the real program: spacing, card
// geometry, hover, direction per content, dark-mode contrast, window sizes,
// the context menu keeping the panel up, export, and the order of entries
// stored in the same second.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { makeProfile, openedItems, SCROLL_LIST, startApp, waitFor, windowInfo, x } from './harness.mjs';
import { openCardMenu, scrollToCard, showPanel as showPanelByKey } from './panelKit.mjs';

const APP_ID = 'ai.tervox.agent';
const profile = makeProfile();
const dataDir = join(profile.data, APP_ID);
const downloads = join(profile.base, 'not-yet', 'Downloads');
let app;

const q = (s) => (s === null ? 'NULL' : typeof s === 'number' ? String(s) : `'${String(s).replaceAll("'", "''")}'`);
const dbFile = () => join(dataDir, readdirSync(dataDir).find((f) => f.endsWith('.db')));
const sqlite = (query) => execFileSync('sqlite3', [dbFile(), query], { encoding: 'utf8' }).trim();

// Ten mixed entries, oldest first; "image" and "files" share one second.
const ENTRIES = [
  ['en', 'text', 'text', 'Please review the signed agreement.', 35, 0, 0, '2026-03-01 10:00:01', null, null],
  ['he', 'text', 'text', 'החוזה נחתם על ידי שני הצדדים (סעיף 4.2) ונשלח לעיון.', 52, 0, 0, '2026-03-01 10:00:02', null, null],
  ['list', 'html', 'text', '<ul><li>First clause</li><li>Second clause</li><li>Third clause</li><li>Fourth clause</li><li>Fifth clause</li></ul>', 60, 0, 0, '2026-03-01 10:00:03', null, null],
  ['image', 'image', 'image', '12345.png', 1300, 800, 400, '2026-03-01 10:00:04', null, null],
  ['files', 'files', 'files', null, 5000, 0, 0, '2026-03-01 10:00:04', null, null],
  ['url', 'text', 'text', 'https://example.com/contracts/2026', 34, 0, 0, '2026-03-01 10:00:05', null, 'url'],
  ['mail', 'text', 'text', 'dana@example.com', 16, 0, 0, '2026-03-01 10:00:06', 'לקוחה חדשה', 'email'],
  ['color', 'text', 'text', '#3366cc', 7, 0, 0, '2026-03-01 10:00:07', null, 'color'],
  ['rtf', 'rtf', 'text', '{\\rtf1\\ansi{\\fonttbl\\f0 Arial;}\\f0\\fs24 Rich {\\b words} in a letter.}', 23, 0, 0, '2026-03-01 10:00:08', null, null],
  ['lines', 'text', 'text', 'Line one\nLine two\nLine three\nLine four\nLine five\nLine six', 53, 0, 0, '2026-03-01 10:00:09', null, null],
];

function seed() {
  mkdirSync(join(dataDir, 'images'), { recursive: true });
  execFileSync('convert', ['-size', '800x400', 'xc:#3366cc', join(dataDir, 'images', '12345.png')]);
  const doc = join(profile.base, 'signed agreement.docx');
  writeFileSync(doc, 'x'.repeat(5000));
  for (const [id, type, group, value, count, width, height, time, note, subtype] of ENTRIES) {
    const v = type === 'files' ? JSON.stringify([doc]) : value;
    const row = [id, type, group, v, type === 'text' ? v : id, count, width, height, 0, time, note, subtype];
    execFileSync('sqlite3', [dbFile(), `INSERT INTO history (id, type, [group], value, search, count, width, height, favorite, createTime, note, subtype) VALUES (${row.map(q).join(', ')});`]);
  }
}

function settings(appearance) {
  writeFileSync(join(dataDir, '.store.json'), JSON.stringify({ globalStore: { appearance } }));
}

async function start(appearance) {
  settings(appearance);
  app = await startApp({ profile });
  await waitFor(() => app.call('main', `return document.querySelectorAll('[data-entry-id]').length >= 4`), { what: 'cards' });
}

const showPanel = () => showPanelByKey(app);

/** Scrolls the list so the card is in view; answers its box in screen pixels. */
async function cardOnScreen(id, main) {
  await scrollToCard(app, id);
  const box = await app.call('main', `const r = document.querySelector('[data-entry-id="${id}"] .history-item').getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };`);
  const w = windowInfo(main);
  return { ...box, screenX: Math.round(w.x + box.x), screenY: Math.round(w.y + box.y) };
}

/** Right-clicks the card with a real pointer; answers the panel's window. */
async function openContextMenu(id) {
  const main = await showPanel();
  await scrollToCard(app, id);
  await openCardMenu(app, id);
  return main;
}

/** WM_NORMAL_HINTS of a window: its minimum and maximum size, when set. */
function sizeHints(xid) {
  const props = x('xprop', ['-id', String(xid), 'WM_NORMAL_HINTS']);
  const size = (what) => {
    const m = props.match(new RegExp(`program specified ${what} size: (\\d+) by (\\d+)`));
    return m ? `${m[1]}x${m[2]}` : null;
  };
  return { min: size('minimum'), max: size('maximum') };
}

before(async () => {
  mkdirSync(join(profile.config), { recursive: true });
  // The user's download folder does not exist yet, as on a fresh account.
  writeFileSync(join(profile.config, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  app = await startApp({ profile });
  await waitFor(() => existsSync(dataDir) && readdirSync(dataDir).some((f) => f.endsWith('.db')), { what: 'history database' });
  await waitFor(() => execFileSync('sqlite3', [dbFile(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'history'"], { encoding: 'utf8' }).trim() === '1', {
    what: 'history table',
  });
  await app.stop();
  seed();
  await start({ language: 'en-US', isDark: false, theme: 'light' });
});
after(async () => {
  await app?.stop();
});

test('the float panel has the spacing of its design, in pixels', async () => {
  await showPanel();
  const rows = [
    // element, property, expected
    ['[data-testid="panel-frame"]', 'border-top-left-radius', '10px'],
    ['[data-testid="panel-stack"]', 'row-gap', '12px'],
    ['[data-testid="panel-stack"]', 'padding-top', '2px'],
    ['[data-testid="panel-stack"]', 'padding-bottom', '2px'],
    ['[data-testid="panel-body"]', 'row-gap', '12px'],
    ['[data-testid="panel-header"]', 'padding-top', '4px'],
    ['[data-testid="panel-header"]', 'padding-left', '6px'],
    ['[data-testid="panel-header"]', 'padding-right', '6px'],
    ['[data-testid="panel-tabs"]', 'padding-top', '6px'],
    ['[data-testid="panel-tabs"]', 'column-gap', '4px'],
    ['[data-testid="panel-tabs"]', 'border-top-left-radius', '8px'],
    ['[data-testid="panel-tab"]', 'padding-left', '8px'],
    ['[data-testid="panel-tab"]', 'min-width', '110px'],
    ['[data-testid="panel-tab"]', 'column-gap', '6px'],
    ['[data-testid="panel-title"]', 'font-size', '18px'],
    ['[data-testid="panel-title"]', 'font-weight', '500'],
    ['[data-testid="search-bar"]', 'margin-left', '12px'],
    ['[data-testid="search-bar"]', 'margin-right', '12px'],
    ['[data-testid="favorite-filter"]', 'margin-left', '6px'],
    ['[data-testid="favorite-filter"]', 'margin-right', '12px'],
    ['.history-item', 'height', '120px'],
    ['.history-item', 'row-gap', '4px'],
    ['.history-item', 'margin-left', '12px'],
    ['.history-item', 'margin-right', '12px'],
    ['.history-item', 'padding-top', '14px'],
    ['.history-item', 'padding-left', '14px'],
    ['.history-item', 'border-top-width', '1px'],
    ['.history-item', 'border-top-left-radius', '8px'],
    ['.history-item > :first-child', 'column-gap', '8px'],
    ['.history-item > :first-child', 'padding-bottom', '8px'],
    ['.history-item > :first-child', 'margin-bottom', '8px'],
    ['.history-item > :first-child', 'border-bottom-width', '1px'],
    ['[data-testid="item-header"]', 'column-gap', '8px'],
    ['[data-testid="item-header"]', 'font-size', '12px'],
    ['[data-divider]', 'width', '1px'],
    ['[data-divider]', 'height', '14px'],
    ['.item-buttons', 'column-gap', '6px'],
    ['.item-buttons [data-button]', 'width', '14px'],
  ];
  const got = await app.call('main', `return ${JSON.stringify(rows)}.map(([sel, prop]) => {
    const el = document.querySelector(sel);
    return el ? getComputedStyle(el).getPropertyValue(prop) : 'missing';
  })`);
  const wrong = rows.filter((r, i) => got[i] !== r[2]).map((r) => `${r[0]} ${r[1]}: ${got[rows.indexOf(r)]} (want ${r[2]})`);
  assert.deepEqual(wrong, []);
});

test('cards are their row\'s height and never draw over each other', async () => {
  const boxes = await app.call('main', `
    return [...document.querySelectorAll('[data-entry-id]')]
      .map((row) => {
        const r = row.querySelector('.history-item').getBoundingClientRect();
        return { id: row.dataset.entryId, top: r.top, bottom: r.bottom, height: r.height, scroll: row.querySelector('.history-item').scrollHeight };
      })
      .sort((a, b) => a.top - b.top);`);
  assert.ok(boxes.length >= 4, 'several cards rendered');
  for (const b of boxes) assert.equal(b.height, 120, `card ${b.id}`);
  for (let i = 1; i < boxes.length; i++) {
    assert.ok(boxes[i - 1].bottom <= boxes[i].top, `${boxes[i - 1].id} ends at ${boxes[i - 1].bottom}, ${boxes[i].id} starts at ${boxes[i].top}`);
  }
});

test('the page fills the fixed panel window exactly', async () => {
  const page = await app.call('main', `return {
    scroll: document.documentElement.scrollHeight, inner: innerHeight, width: innerWidth,
    margin: getComputedStyle(document.body).marginTop }`);
  assert.deepEqual(page, { scroll: 600, inner: 600, width: 350, margin: '0px' });
});

test('each shown window has the size and size hints of the window table', async () => {
  await app.invoke('preference', 'plugin:event|emit', { event: 'show-window', payload: 'agent' });
  // The panel last: it hides when another window takes the focus, as the
  // agent window just did, so it is brought back first.
  const table = [
    { label: 'preference', size: '960x660', min: '960x660', max: null },
    { label: 'agent', size: '360x600', min: '300x500', max: null },
    { label: 'main', size: '350x600', min: '350x600', max: '350x600' },
  ];
  for (const row of table) {
    if (row.label === 'main') await showPanel();
    const xid = await app.xid(row.label);
    await waitFor(() => windowInfo(xid).mapped, { what: `${row.label} shown` });
    const w = windowInfo(xid);
    const inner = await app.call(row.label, 'return innerWidth + "x" + innerHeight');
    assert.deepEqual(
      { label: row.label, size: `${w.width}x${w.height}`, inner, ...sizeHints(xid) },
      { label: row.label, size: row.size, inner: row.size, min: row.min, max: row.max },
    );
  }
  // The agent window would otherwise lie over the panel for the pointer tests.
  await app.invoke('agent', 'plugin:mor-window|hide_window');
  const agent = await app.xid('agent');
  await waitFor(() => !windowInfo(agent).mapped, { what: 'agent hidden again' });
});

test('a hovered card shows its buttons; a hidden strip takes no clicks', async () => {
  const main = await showPanel();
  await app.call('main', `document.activeElement?.blur?.(); return true;`);
  const active = await app.call('main', `return document.querySelector('[data-active]')?.dataset.entryId`);
  const other = await app.call('main', `return [...document.querySelectorAll('[data-entry-id]')].find((e) => !e.dataset.active).dataset.entryId`);
  const strip = (id) =>
    app.call('main', `const s = getComputedStyle(document.querySelector('[data-entry-id="${id}"] .item-buttons'));
      return s.opacity + ' ' + s.pointerEvents;`);
  const box = await cardOnScreen(other, main);
  execFileSync('xdotool', ['mousemove', String(box.screenX - 30), String(box.screenY + 60)]);
  // Off the card, its strip fades out and lets clicks through.
  await waitFor(async () => (await strip(other)) === '0 none', { what: 'strip of a card off the pointer hidden' });
  // Each poll moves the pointer by a pixel: a busy page can miss the one
  // motion event of a single jump, and then hovers nothing until the next.
  let nudge = 0;
  await waitFor(
    async () => {
      nudge = 1 - nudge;
      execFileSync('xdotool', ['mousemove', String(box.screenX + box.width / 2 + nudge), String(box.screenY + 60)]);
      return (await strip(other)) === '1 auto';
    },
    { what: 'strip of the hovered card', interval: 250 },
  );
  assert.equal(await strip(active), '1 auto', 'the active card keeps its strip');
});

test('right-click keeps the panel up and "Add Note" opens the note editor in it', async () => {
  const main = await openContextMenu('en');
  assert.equal(windowInfo(main).mapped, true, 'panel still mapped with its menu open');
  // Copy, Add Note, ...
  execFileSync('xdotool', ['key', 'Down', 'Down', 'Return']);
  await waitFor(
    () => app.call('main', `const m = document.querySelector('.ant-modal-wrap:not([style*="display: none"]) .ant-modal input'); return !!m && m.offsetParent !== null;`),
    { what: 'note editor shown', timeout: 5000 },
  );
  // Once the editor holds the focus, the menu's focus changes are over: a panel that hid on them is gone by now.
  await waitFor(
    () => app.call('main', `return document.hasFocus() && document.activeElement?.matches('.ant-modal input')`),
    { what: 'note editor focused' },
  );
  assert.equal(windowInfo(main).mapped, true, 'panel still mapped with the note editor open');
  await app.call('main', `document.querySelector('.ant-modal-wrap .ant-modal-footer .ant-btn:not(.ant-btn-primary)').click(); return true;`);
  // Closed before the next test points at the cards it covered.
  await waitFor(() => app.call('main', `return ![...document.querySelectorAll('.ant-modal-wrap')].some((w) => getComputedStyle(w).display !== 'none')`), {
    what: 'note editor closed',
  });
});

test('export creates the missing download folder, writes the file and says so', async () => {
  assert.equal(existsSync(downloads), false);
  await openContextMenu('en');
  // Copy, Add Note, Add to Favorites, Export as File, Delete
  execFileSync('xdotool', ['key', 'Down', 'Down', 'Down', 'Down', 'Return']);
  const file = join(downloads, 'Tervox AI Studio_ en.txt');
  await waitFor(() => existsSync(file), { what: 'exported file', timeout: 8000 });
  assert.equal(readFileSync(file, 'utf8'), 'Please review the signed agreement.');
  const notice = await waitFor(() => app.call('main', `return document.querySelector('.ant-message-notice')?.innerText`), { what: 'success message' });
  assert.match(notice, /Saved to/);
  assert.match(notice, /Downloads/);
  // The file is shown in its folder: handed to the desktop's file manager,
  // which this run records instead of starting.
  await waitFor(() => openedItems(profile).length > 0, { what: 'the file handed to the file manager' });
  assert.deepEqual(openedItems(profile), [['show', pathToFileURL(file).href]]);
});

test('entries stored in the same second keep their order across reloads', async () => {
  const order = async () => {
    await waitFor(() => app.call('main', `return document.querySelectorAll('[data-entry-id]').length >= 4`), { what: 'cards' });
    return app.call('main', `${SCROLL_LIST}
      await scrollList(document.querySelector('[data-testid="history-list"]'), 132 * 5);
      return [...document.querySelectorAll('[data-entry-id]')]
        .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)
        .map((e) => e.dataset.entryId).filter((id) => id === 'image' || id === 'files');`);
  };
  // The later row of the two was stored last, so it is the newer one.
  assert.deepEqual(await order(), ['files', 'image']);
  for (let i = 0; i < 2; i++) {
    await app.call('main', 'window.__beforeReload = true; setTimeout(() => location.reload(), 0); return true;');
    await waitFor(() => app.call('main', 'return !window.__beforeReload && document.readyState === "complete"'), { what: 'panel reloaded' });
    assert.deepEqual(await order(), ['files', 'image']);
  }
});

test('a Hebrew entry in the English interface reads right to left', async () => {
  const dir = await app.call('main', `${SCROLL_LIST}
    const list = document.querySelector('[data-testid="history-list"]');
    await scrollList(list, list.scrollHeight);
    const text = (id) => document.querySelector('[data-entry-id="' + id + '"] [data-layer="content"] [dir="auto"]');
    return { page: document.documentElement.dir, he: getComputedStyle(text('he')).direction, en: getComputedStyle(text('en')).direction,
             kit: !!document.querySelector('.ant-input-affix-wrapper-rtl') };`);
  assert.deepEqual(dir, { page: 'ltr', he: 'rtl', en: 'ltr', kit: false });
});

/** The cards the list has rendered, top first, with what each one shows. */
const shownCards = () =>
  app.call('main', `
    const list = document.querySelector('[data-testid="history-list"]').getBoundingClientRect();
    return [...document.querySelectorAll('[data-entry-id]')]
      .map((row) => {
        const r = row.getBoundingClientRect();
        return {
          id: row.dataset.entryId, type: row.dataset.entryType, active: row.dataset.active === 'true',
          inView: r.top >= list.top - 1 && r.bottom <= list.bottom + 1, top: r.top,
          visible: r.bottom > list.top && r.top < list.bottom,
          kind: row.querySelector('[data-testid="item-header"] span').textContent,
          text: row.querySelector('[data-card-text]')?.textContent ?? null,
          note: row.querySelector('[data-layer="note"]')?.textContent ?? null,
          img: !!row.querySelector('[data-layer="content"] img'), swatch: !!row.querySelector('[data-swatch]'),
        };
      })
      .sort((a, b) => a.top - b.top);`);

test('the arrow keys walk a list longer than the panel to its last entry and back, the active card in view', async () => {
  await showPanel();
  await app.call('main', `document.activeElement?.blur(); document.querySelector('[data-testid="history-list"]').scrollTop = 0; return true;`);
  const activeCard = async (id) => {
    const cards = await shownCards();
    const active = cards.filter((c) => c.active);
    return active.length === 1 && active[0].id === id && active[0].inView ? cards : null;
  };
  execFileSync('xdotool', ['key', 'Home']);
  await waitFor(() => activeCard('lines'), { what: 'the newest entry active' });
  // Newest first: the oldest entry is the last row, six rows below the panel's bottom.
  const order = ENTRIES.map((e) => e[0]).reverse();
  for (let i = 1; i < order.length; i++) {
    execFileSync('xdotool', ['key', 'Down']);
    await waitFor(() => activeCard(order[i]), { what: `${order[i]} active and in view` });
  }
  execFileSync('xdotool', ['key', 'Down']);
  const last = await waitFor(() => activeCard('en'), { what: 'the last entry still active' });
  // At the end of the list only the row above the view is rendered beyond it.
  const beyond = last.filter((c) => !c.visible).map((c) => c.id);
  assert.ok(beyond.length <= 1, `only the cards in view and the row above are rendered, not also ${beyond}`);
  for (let i = order.length - 2; i >= 0; i--) {
    execFileSync('xdotool', ['key', 'Up']);
    await waitFor(() => activeCard(order[i]), { what: `${order[i]} active and in view again` });
  }
});

test('the keys act on the active entry after a wheel scroll takes its card out of view', async () => {
  const main = await showPanel();
  await app.call('main', `document.activeElement?.blur(); document.querySelector('[data-testid="history-list"]').scrollTop = 0; return true;`);
  execFileSync('xdotool', ['key', 'Home']);
  await waitFor(async () => (await shownCards()).find((c) => c.active)?.id === 'lines', { what: 'the newest entry active' });
  const list = await app.call('main', `const r = document.querySelector('[data-testid="history-list"]').getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
  const w = windowInfo(main);
  execFileSync('xdotool', ['mousemove', String(Math.round(w.x + list.x)), String(Math.round(w.y + list.y))]);
  const place = (id) =>
    app.call('main', `
      const list = document.querySelector('[data-testid="history-list"]');
      const card = document.querySelector('[data-entry-id="${id}"]');
      const r = card?.getBoundingClientRect();
      return { top: list.scrollTop, mounted: !!card, hidden: !card || r.bottom <= list.getBoundingClientRect().top + 1 };`);
  /** Turns the wheel a notch at a time until `done` holds of the card's place, each notch once the list has stopped moving. */
  const wheelUntil = async (id, done, what) => {
    for (let notch = 0; notch < 40; notch++) {
      const now = await place(id);
      if (done(now)) return now;
      execFileSync('xdotool', ['click', '5']);
      let seen = now.top;
      await waitFor(
        async () => {
          const top = (await place(id)).top;
          const still = top === seen && top !== now.top;
          seen = top;
          return still;
        },
        { what: `the list moved by a wheel notch towards ${what}` },
      );
    }
    throw new Error(`the wheel never brought ${what}`);
  };
  const active = async () => (await shownCards()).find((c) => c.active) ?? null;
  const favorite = (id) => sqlite(`SELECT favorite FROM history WHERE id = '${id}'`);

  // Just out of view: Down moves the mark to the next entry and brings it into view.
  await wheelUntil('lines', (p) => p.hidden, 'the active card just out of view');
  execFileSync('xdotool', ['key', 'Down']);
  await waitFor(async () => {
    const a = await active();
    return a?.id === 'rtf' && a.inView;
  }, { what: 'the next entry active and in view' });

  // Far out of view, with no card mounted for it: the favourite key and Delete still act.
  await wheelUntil('rtf', (p) => !p.mounted, 'the active card far out of view');
  execFileSync('xdotool', ['key', 'ctrl+d']);
  await waitFor(() => favorite('rtf') === '1', { what: 'the active entry marked a favourite' });
  execFileSync('xdotool', ['key', 'ctrl+d']);
  await waitFor(() => favorite('rtf') === '0', { what: 'the mark taken off again' });
  assert.equal((await place('rtf')).mounted, false, 'the favourite key does not scroll');
  execFileSync('xdotool', ['key', 'Delete']);
  const question = await waitFor(() => app.call('main', `return document.querySelector('.ant-modal-confirm-content')?.innerText ?? null`), { what: 'the delete question' });
  assert.ok(question.length > 0);
  await app.call('main', `document.querySelector('.ant-modal-confirm-btns .ant-btn:not(.ant-btn-primary)').click(); return true;`);
  await waitFor(() => app.call('main', `return !document.querySelector('.ant-modal-confirm-content')`), { what: 'the question gone' });
  assert.equal(favorite('rtf'), '0', 'the entry is still there');
});

test('a search that replaces the cards in view shows each result with its own kind, text, note, swatch and picture', async () => {
  await showPanel();
  await app.call('main', `document.querySelector('[data-testid="history-list"]').scrollTop = 0; return true;`);
  const type = (s) =>
    app.call('main', `
      const i = document.querySelector('[data-testid="search"] input') || document.querySelector('input[data-testid="search"]');
      i.focus(); i.select(); document.execCommand(${s ? `'insertText', false, ${JSON.stringify(s)}` : `'delete'`}); return i.value;`);
  const value = (id) => ENTRIES.find((e) => e[0] === id)[3];
  const card = (kind, text = null, { note = null, img = false, swatch = false } = {}) => ({ kind, text, note, img, swatch });
  const whole = {
    lines: card('Plain Text', value('lines')),
    rtf: card('Rich Text'),
    color: card('Color', value('color'), { swatch: true }),
    mail: card('Email', value('mail'), { note: 'לקוחה חדשה' }),
  };
  // Each search starts from the newest four cards; its results take the
  // places the cards that go leave, one type into another.
  const cases = [
    { query: 'a', cards: { mail: whole.mail, url: card('Link', value('url')), image: card('Image', null, { img: true }), en: card('Plain Text', value('en')) } },
    { query: 't', cards: { lines: whole.lines, rtf: whole.rtf, url: card('Link', value('url')), list: card('HTML') } },
    { query: '', cards: whole },
  ];
  const shows = async (cards) => {
    const got = (await shownCards()).filter((c) => c.visible);
    if (got.map((c) => c.id).join(' ') !== Object.keys(cards).join(' ')) return null;
    return got;
  };
  await waitFor(() => shows(whole), { what: 'the newest four cards' });
  for (const { query, cards } of cases) {
    await type(query);
    const got = await waitFor(() => shows(cards), { what: `the cards of "${query}"` });
    for (const c of got) {
      assert.deepEqual({ kind: c.kind, text: c.text, note: c.note, img: c.img, swatch: c.swatch }, cards[c.id], `"${query}": card ${c.id}`);
      assert.equal(c.type, ENTRIES.find((e) => e[0] === c.id)[1], `"${query}": type of card ${c.id}`);
    }
    assert.deepEqual(got.map((c) => c.active), [true, false, false, false], `"${query}": the first result is active`);
    if (query) await type('');
    await waitFor(() => shows(whole), { what: 'the whole list back' });
  }
  await app.call('main', `document.activeElement?.blur(); return true;`);
});

test('Hebrew and dark: content keeps its own direction, dimensions read as written, text has contrast', async () => {
  await app.stop();
  await start({ language: 'he-IL', isDark: true, theme: 'dark' });
  await showPanel();
  const got = await app.call('main', `${SCROLL_LIST}
    const list = document.querySelector('[data-testid="history-list"]');
    const find = async (id) => {
      for (let top = 0; top <= list.scrollHeight; top += 264) {
        await scrollList(list, top);
        const el = document.querySelector('[data-entry-id="' + id + '"]');
        if (el) return el;
      }
      return null;
    };
    // Left edge of the first occurrence of a piece of text inside an element.
    const leftOf = (el, piece) => {
      const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
      for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        const at = n.data.indexOf(piece);
        if (at < 0) continue;
        const range = document.createRange();
        range.setStart(n, at);
        range.setEnd(n, at + piece.length);
        return range.getClientRects()[0].left;
      }
      return null;
    };
    const image = await find('image');
    const header = image.querySelector('[data-testid="item-header"]');
    // Measured while the card is rendered: the list keeps only the rows in view.
    const dims = header.innerText.includes('800×400') && leftOf(header, '800') < leftOf(header, '400');
    const size = leftOf(header, '1.27') < leftOf(header, 'KB');
    const en = await find('en');
    const enText = en.querySelector('[data-layer="content"] [dir="auto"]');
    const card = en.querySelector('.history-item');
    return {
      page: document.documentElement.dir,
      kit: !!document.querySelector('.ant-input-affix-wrapper-rtl'),
      dims,
      size,
      en: getComputedStyle(enText).direction,
      color: getComputedStyle(enText).color,
      background: getComputedStyle(card).backgroundColor,
    };`);
  assert.deepEqual(
    { page: got.page, kit: got.kit, dims: got.dims, size: got.size, en: got.en },
    { page: 'rtl', kit: true, dims: true, size: true, en: 'ltr' },
  );
  assert.ok(contrast(got.color, got.background) >= 4.5, `${got.color} on ${got.background}`);
});

/** WCAG contrast of a CSS colour (possibly translucent) over an opaque one. */
function contrast(fg, bg) {
  const parse = (c) => c.match(/[\d.]+/g).map(Number);
  const [br, bgG, bb] = parse(bg);
  const [fr, fgG, fb, fa = 1] = parse(fg);
  const mix = [fr * fa + br * (1 - fa), fgG * fa + bgG * (1 - fa), fb * fa + bb * (1 - fa)];
  const lum = ([r, g, b]) => {
    const lin = (v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  };
  const [a, b] = [lum(mix), lum([br, bgG, bb])].sort((p, q) => q - p);
  return (a + 0.05) / (b + 0.05);
}
