// The clipboard panel driven as a user drives it: its shortcut, a real
// pointer on its cards and real keys in its search field.
import assert from 'node:assert/strict';
import { popupMenuShown, SCROLL_LIST, waitFor, windowInfo, x } from './harness.mjs';

/**
 * Page script that finds notice `selector` as `n` and opens it as a click on
 * its line does, so that all it says is drawn; `n` is null when there is none.
 */
export const openNotice = (selector) => `const n = document.querySelector(${JSON.stringify(selector)});
    const line = n?.querySelector('[data-testid="notice-line"][aria-expanded="false"]');
    if (line) { line.click(); await new Promise((r) => setTimeout(r, 0)); }`;

export const SEARCH_INPUT = '[data-testid="search"] input, input[data-testid="search"]';

/** The ids of the cards the list has rendered, sorted. */
export const shownIds = (app) => app.call('main', `return [...document.querySelectorAll('[data-entry-id]')].map((e) => e.dataset.entryId).sort()`);

/**
 * Shows the panel by its shortcut: mapped, in place (the same spot on two
 * looks) and painted; answers its window. A panel about to hide (another
 * window just took the focus) is shown again once it has hidden.
 */
export async function showPanel(app) {
  const main = await app.xid('main');
  let last = '';
  await waitFor(
    async () => {
      if (!windowInfo(main).mapped) {
        x('xdotool', ['key', '--clearmodifiers', 'alt+v']);
        // A press taken maps the panel; one taken before the shortcut is set never does.
        await waitFor(() => windowInfo(main).mapped, { timeout: 5000, what: 'the panel mapped' }).catch(() => {});
      }
      const w = windowInfo(main);
      const spot = `${w.x},${w.y},${w.width},${w.height}`;
      const same = w.mapped && spot === last;
      last = spot;
      return same && app.call('main', 'return await new Promise((r) => requestAnimationFrame(() => r(document.visibilityState === "visible")))');
    },
    { what: 'the panel shown and in place' },
  );
  return main;
}

/**
 * Window `wid` takes the focus (the panel hides on losing it), and the panel
 * is shown from there by its shortcut; answers the panel's window.
 */
export async function showPanelFrom(app, wid) {
  const main = await app.xid('main');
  x('xdotool', ['windowactivate', '--sync', wid]);
  await waitFor(() => !windowInfo(main).mapped, { what: 'the panel hidden' });
  await showPanel(app);
  return main;
}

/** The screen point of an element of the panel's page, as xdotool arguments. */
export async function pointOf(app, selector) {
  const r = await app.call('main', `const b = document.querySelector(${JSON.stringify(selector)})?.getBoundingClientRect();
    return b ? { x: b.left + b.width / 2, y: b.top + b.height / 2 } : null;`);
  assert.ok(r, `no ${selector} in the panel`);
  const w = windowInfo(await app.xid('main'));
  return { x: String(Math.round(w.x + r.x)), y: String(Math.round(w.y + r.y)) };
}

/**
 * Scrolls the history list until card `id` is drawn, and brings it to the
 * list's middle. Only the list scrolls, as under a wheel: scrollIntoView
 * would also scroll the page itself while a fading tooltip makes it taller
 * than the window, and the page springs back under the pointer.
 */
export const scrollToCard = (app, id) =>
  app.call('main', `${SCROLL_LIST}
    const sel = '[data-entry-id="${id}"]';
    const list = document.querySelector('[data-testid="history-list"]');
    for (let top = 0; !document.querySelector(sel) && top <= list.scrollHeight; top += 264) await scrollList(list, top);
    const view = list.getBoundingClientRect();
    const card = document.querySelector(sel).getBoundingClientRect();
    await scrollList(list, list.scrollTop + card.top - view.top - (view.height - card.height) / 2);
    return true;`);

const CARD = (id) => `[data-entry-id="${id}"]`;
const isHovered = (id) => `return document.querySelector('${CARD(id)} .history-item').matches(':hover')`;

/**
 * Points at `selector` inside card `id` until the page says `ready` (by
 * default: the card is hovered). Pointed at again on each try: a panel just
 * shown at the pointer may still move, and a pointing taken before it
 * settles misses the card.
 */
export async function pointAtCard(app, id, selector = '.history-item', { ready = isHovered(id), what = `pointer on card ${id}` } = {}) {
  // Ready once the spot is also the one of the look before: a card still moving would take the click elsewhere.
  let last = '';
  await waitFor(async () => {
    const p = await pointOf(app, `${CARD(id)} ${selector}`);
    const spot = `${p.x},${p.y}`;
    const still = spot === last;
    last = spot;
    x('xdotool', ['mousemove', '--sync', p.x, p.y]);
    return still && app.call('main', ready);
  }, { interval: 250, what });
}

/** Points at a card's button, waits until the hovered card's strip takes clicks, and clicks it. */
export async function clickCardButton(app, id, button) {
  await pointAtCard(app, id, `[data-button="${button}"]`, {
    ready: `return getComputedStyle(document.querySelector('${CARD(id)} .item-buttons')).pointerEvents !== 'none'`,
    what: `the buttons of card ${id} live`,
  });
  x('xdotool', ['click', '1']);
}

/** Right-clicks a card and waits for its menu. */
export async function openCardMenu(app, id) {
  await pointAtCard(app, id);
  x('xdotool', ['click', '3']);
  await waitFor(popupMenuShown, { what: `the menu of card ${id}` });
}

/**
 * Types `text` with real key events into the focused window, as a user
 * with an English and a Hebrew keyboard layout does: each run of Hebrew
 * letters on the Hebrew layout, the rest on the English one.
 */
export function typeText(text) {
  for (const [run] of text.matchAll(/[\u0590-\u05ff]+(?:[ \d]+[\u0590-\u05ff]+)*|[^\u0590-\u05ff]+/g)) {
    const hebrew = /[\u0590-\u05ff]/.test(run);
    if (hebrew) x('setxkbmap', ['il']);
    try {
      x('xdotool', ['type', '--delay', '40', run]);
    } finally {
      if (hebrew) x('setxkbmap', ['us']);
    }
  }
}

/** Clicks into the search field and types `text` there with real keys, replacing what it held. */
export async function typeSearch(app, text) {
  const p = await pointOf(app, SEARCH_INPUT);
  x('xdotool', ['mousemove', '--sync', p.x, p.y, 'click', '1']);
  await waitFor(() => app.call('main', `return !!document.activeElement?.matches(${JSON.stringify(SEARCH_INPUT)})`), { what: 'the search field focused' });
  x('xdotool', ['key', 'ctrl+a', 'BackSpace']);
  typeText(text);
  await waitFor(() => app.call('main', `return document.querySelector(${JSON.stringify(SEARCH_INPUT)}).value === ${JSON.stringify(text)}`), {
    what: `"${text}" in the search field`,
  });
}
