// The studio's kit for end-to-end tests: a test service, a signed-in start,
// views, and the pointer on the studio's pages, selects and file dialogs.
import assert from 'node:assert/strict';
import { startFakeService } from '../fake-service/service.mjs';
import { makeProfile, sleep, startApp, waitFor, windowInfo, x } from './harness.mjs';

/** A test service on a free loopback port; stop it at the end of the test. */
export { startFakeService as startService };

/** Types into the login form as a user would (React sees input events) and presses the button. */
export async function submitLogin(app, username, password) {
  await waitFor(() => app.call('preference', 'return !!document.querySelector(".auth-overlay input#login_username")'), {
    what: 'the login form',
  });
  await app.call(
    'preference',
    `const set = (sel, v) => {
       const el = document.querySelector(sel);
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, v);
       el.dispatchEvent(new Event('input', { bubbles: true }));
     };
     set('#login_username', ${JSON.stringify(username)});
     set('#login_password', ${JSON.stringify(password)});
     document.querySelector('.auth-overlay button[type=submit]').click();
     return true;`,
  );
}

/**
 * Starts the program against `service` (one is started, with a user, when
 * none is given) and signs in from the login screen; the login screen covers
 * the studio until then. A service started here stops with the program.
 * The guided tours (the welcome tour after a first sign-in, each prompt
 * page's own) are marked as seen unless `tours` is set, so that they do not
 * cover the pages under test.
 */
export async function startSignedIn({ service, username = 'reader', password = 'reader-Pa55', profile, env, tours = false, wrap } = {}) {
  let own = null;
  if (!service) {
    own = await startFakeService();
    own.addUser({ username, password, token: `tok-${username}` });
  }
  const app = await startApp({ profile: profile ?? makeProfile(), service: service ?? own, env, wrap });
  app.ownService = own;
  if (!tours) await markToursSeen(app);
  await submitLogin(app, username, password);
  await waitFor(
    () => app.call('preference', 'return !document.querySelector(".auth-overlay") && !!document.querySelector(".user-profile-button")'),
    { what: 'the overlay gone and the user menu shown' },
  );
  return app;
}

/** Marks the guided tours as seen, so that they do not cover the pages under test. */
export function markToursSeen(app) {
  return app.call('preference', `for (const t of ['welcome', 'my_prompts', 'gallery_prompts', 'prompt_tools']) localStorage.setItem('tour_' + t + '_completed', 'true');
    return true`);
}

/** Opens a studio view and waits until it stays, with `ready` on the page. */
export async function openView(app, view, ready) {
  // The studio sends itself to its home view once just after it starts, and
  // counts each view change it takes: open the view after that one.
  await waitFor(
    () => app.call('preference', `return Number(document.querySelector('.preference-layout .content-wrapper')?.dataset.viewChanges ?? 0) > 0`),
    { what: 'the start-up switch to "home"', timeout: 30000 },
  );
  await app.invoke('preference', 'plugin:event|emit', { event: 'window-view-change', payload: { windowLabel: 'preference', view } });
  await waitFor(
    () => app.call('preference', `return document.querySelector('.content-wrapper')?.dataset.view === ${JSON.stringify(view)} && !!document.querySelector(${JSON.stringify(ready)})`),
    { what: `the view ${view}` },
  );
}

/** The screen point of an element's centre in the page of window `label`. */
export async function screenPoint(app, selector, { label = 'preference', scroll = true } = {}) {
  const xid = await app.xid(label);
  const r = await app.call(label, `
    const el = document.querySelector(${JSON.stringify(selector)});
    if (!el) return null;
    if (${scroll}) el.scrollIntoView({ block: 'center' });
    const b = el.getBoundingClientRect();
    return { x: b.left + b.width / 2, y: b.top + b.height / 2 };`);
  assert.ok(r, `no ${selector} on the ${label} page`);
  const win = windowInfo(xid);
  return { x: Math.round(win.x + r.x), y: Math.round(win.y + r.y), xid };
}

/** Clicks an element of the page with the pointer, as a user would. */
export async function pointAndClick(app, selector, options) {
  const p = await screenPoint(app, selector, options);
  x('xdotool', ['windowactivate', '--sync', String(p.xid)]);
  x('xdotool', ['mousemove', '--sync', String(p.x), String(p.y), 'click', '1']);
}

const visibleWindows = () => {
  try {
    return x('xdotool', ['search', '--onlyvisible', '--name', '.']).split('\n').filter(Boolean);
  } catch {
    return [];
  }
};

/** Clicks the studio's upload area and picks `path` in the system's file dialog. */
export async function chooseInDialog(app, path, selector = '.ant-upload-drag') {
  const before = new Set(visibleWindows());
  await pointAndClick(app, selector);
  const dialog = await waitFor(
    () => visibleWindows().find((w) => !before.has(w) && /open|file|choose|select/i.test(x('xdotool', ['getwindowname', w]))),
    { what: 'the file dialog' },
  );
  // Keys typed before the dialog has the focus are lost on a busy machine: type the path again until it closes.
  for (let attempt = 1; ; attempt += 1) {
    await waitFor(
      () => {
        x('xdotool', ['windowactivate', '--sync', dialog]);
        return x('xdotool', ['getactivewindow']).trim() === dialog;
      },
      { what: 'the file dialog focused' },
    );
    // The dialog's location field opens and completes inside the toolkit,
    // out of sight of X: give each a moment; the loop retries a lost path.
    x('xdotool', ['key', 'ctrl+l']);
    await sleep(300);
    x('xdotool', ['key', 'ctrl+a']);
    x('xdotool', ['type', '--delay', '10', path]);
    await sleep(300);
    x('xdotool', ['key', 'Return']);
    try {
      await waitFor(() => !visibleWindows().includes(dialog), { timeout: 5000, what: 'the file dialog closed' });
      return;
    } catch (e) {
      if (attempt === 3) throw e;
    }
  }
}

/**
 * Opens a select of a window (the studio unless `label` says another) with
 * the pointer and clicks the option titled `option`, as a user does, until
 * `chosen()` answers true; a click lost on a busy machine is tried again.
 */
export async function pickOption(app, selectSelector, option, chosen, { label = 'preference' } = {}) {
  const xid = await app.xid(label);
  const optionSelector = `.ant-select-dropdown:not(.ant-select-dropdown-hidden) .ant-select-item-option[title=${JSON.stringify(option)}]`;
  await waitFor(async () => {
    const select = await screenPoint(app, selectSelector, { label });
    x('xdotool', ['windowactivate', '--sync', String(xid)]);
    x('xdotool', ['mousemove', String(select.x), String(select.y), 'click', '1']);
    // The list slides in: take the option's place once it stays put.
    let last = null;
    const at = await waitFor(async () => {
      const visible = await app.call(label, `return !!document.querySelector(${JSON.stringify(optionSelector)})`);
      const here = visible && (await screenPoint(app, optionSelector, { label, scroll: false }));
      const still = here && last && here.x === last.x && here.y === last.y;
      last = here;
      return still && here;
    }, { timeout: 5000, what: `the option ${option}` });
    // Onto the option first: the select's own tooltip, a window of its own
    // under the pointer's old place, may cover the option and take the
    // click; it goes a moment after the pointer leaves, and the option is
    // hovered once nothing covers it.
    x('xdotool', ['mousemove', String(at.x), String(at.y)]);
    const hovered = await waitFor(() => app.call(label, `return !!document.querySelector(${JSON.stringify(optionSelector)})?.matches(':hover')`), {
      timeout: 3000, what: 'the option under the pointer',
    }).catch(() => false);
    if (!hovered) return false;
    x('xdotool', ['click', '1']);
    return waitFor(chosen, { timeout: 3000, what: `${option} taken` }).catch(() => false);
  }, { timeout: 40000, what: `${option} chosen` });
}
