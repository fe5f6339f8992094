// The studio window in the real program: its start view, the shortcut
// recorder driven from the keyboard, the language switch, settings reaching
// the file and the other windows, the log-on entry, and the tray icon in a
// real tray host.
import { test as nodeTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { RunningApp, makeProfile, popupMenuShown, startApp, trayIcon, waitFor, waitForTrayHost, windowInfo, x, sleep } from './harness.mjs';
import { openView, pickOption, screenPoint, startSignedIn } from './studioKit.mjs';

// A bound for a loaded machine, where signing in and opening a page take their time.
const test = (name, fn) => nodeTest(name, { timeout: 180000 }, fn);

const APP_ID = 'ai.tervox.agent';
const ENGLISH_TITLE = 'Tervox AI Studio - Your Private Legal AI Ecosystem';

let trayer;
before(async () => {
  trayer = spawn('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'pixel', '--width', '120',
    '--heighttype', 'pixel', '--height', '32', '--transparent', 'false'], { stdio: 'ignore' });
  await waitForTrayHost();
});
after(() => trayer?.kill());

const storeFile = (profile) => join(profile.data, APP_ID, '.store.json');
const readStore = (profile) => {
  try {
    return JSON.parse(readFileSync(storeFile(profile), 'utf8'));
  } catch {
    return null;
  }
};

/** What the studio page shows: its view, the page in the content area and the highlighted entries. */
const studioState = (app) =>
  app.call('preference', `
    const wrapper = document.querySelector('.preference-layout .content-wrapper');
    if (!wrapper) return null;
    const sidebar = document.querySelector('.preference-sidebar').getBoundingClientRect();
    return {
      view: wrapper.dataset.view,
      page: wrapper.querySelector('[data-page]')?.dataset.page ?? null,
      active: [...document.querySelectorAll('.preference-sidebar .is-active')].map((e) => e.innerText.trim()),
      tabs: [...document.querySelectorAll('.preference-sidebar [data-tab]')].map((e) => e.dataset.tab),
      dir: document.documentElement.dir,
      sidebarLeft: Math.round(sidebar.left),
      sidebarRight: Math.round(window.innerWidth - sidebar.right),
      general: !!document.querySelector('.content-container .page-header'),
    };`);

const click = (app, selector) =>
  app.call('preference', `
    const el = document.querySelector(${JSON.stringify(selector)});
    if (!el) return false;
    el.click();
    return true;`);

/** The layout is up and its start-up view change ("home", sent after showing the window) has arrived. */
async function studioReady(app) {
  await waitFor(() => studioState(app), { what: 'the studio layout' });
  await waitFor(() => shown(app, 'preference'), { what: 'the studio window on screen' });
  // The start-up's switch to "home" comes a while after the window shows.
  await waitFor(() => app.call('preference', `return Number(document.querySelector('.preference-layout .content-wrapper')?.dataset.viewChanges ?? 0) > 0`),
    { what: 'the start-up switch to "home"' });
}

async function openGeneral(app) {
  // The start-up's own switch to "home" can come late on a busy machine: open until the page stays.
  await waitFor(async () => {
    await click(app, '.preference-sidebar div[data-tab="general"]');
    await waitFor(async () => (await studioState(app))?.general, { what: 'the general settings page' });
    await sleep(1000); // the time the page has to stay to count as open
    return (await studioState(app))?.general;
  }, { timeout: 30000, what: 'the general settings page to stay' });
}

const shown = async (app, label) => windowInfo(await app.xid(label)).mapped;

test('a fresh start shows the studio on its default view, signed out', async () => {
  const app = await startApp();
  try {
    await waitFor(() => shown(app, 'preference'), { what: 'the studio window on screen' });
    const s = await waitFor(() => studioState(app), { what: 'the studio layout' });
    assert.equal(s.view, 'home');
    assert.equal(s.page, 'home');
    assert.deepEqual(s.active, []);
    // Signed out: no workspace groups, the tour's anchors are in place.
    assert.deepEqual(s.tabs, ['dashboard', 'general']);
    assert.equal(s.dir, 'rtl');
    assert.equal(s.sidebarRight, 0);
    // Nothing creates the log-on entry before the general page is opened.
    assert.equal(existsSync(join(app.profile.config, 'autostart', `${APP_ID}.desktop`)), false);
  } finally {
    await app.stop();
  }
});

test('a shortcut recorded from the keyboard shows the studio and frees the old one', async () => {
  const app = await startSignedIn();
  try {
    await studioReady(app);
    await openGeneral(app);
    const field = await screenPoint(app, '.shortcut-input');
    x('xdotool', ['windowactivate', '--sync', String(field.xid)]);
    x('xdotool', ['mousemove', String(field.x), String(field.y), 'click', '1']);
    await waitFor(() => app.call('preference', 'return !!document.querySelector(".shortcut-input[data-recording]")'),
      { what: 'the field recording' });
    x('xdotool', ['key', 'ctrl+alt+k']);
    await waitFor(() => readStore(app.profile)?.globalStore?.shortcut?.preference === 'Control+Alt+K',
      { what: 'the new shortcut in the settings file' });
    const text = await app.call('preference', 'return document.querySelector(".shortcut-input").innerText.trim()');
    assert.equal(text, 'Ctrl + Alt + K');
    await waitFor(async () => (await app.invoke('preference', 'plugin:global-shortcut|is_registered', { shortcut: 'Control+Alt+K' })).value === true,
      { what: 'the new shortcut registered' });
    assert.equal((await app.invoke('preference', 'plugin:global-shortcut|is_registered', { shortcut: 'Alt+X' })).value, false);

    const hide = async () => {
      await app.invoke('preference', 'plugin:mor-window|hide_window');
      await waitFor(async () => !(await shown(app, 'preference')), { what: 'the studio hidden' });
    };
    const showByNewShortcut = async () => {
      const t0 = Date.now();
      x('xdotool', ['key', 'ctrl+alt+k']);
      await waitFor(() => shown(app, 'preference'), { what: 'the studio shown by the new shortcut' });
      return Date.now() - t0;
    };
    await hide();
    const showTime = await showByNewShortcut();
    await hide();
    x('xdotool', ['key', 'alt+x']);
    // Nothing is to come: allow five times what the new shortcut took to show the studio.
    await sleep(Math.max(5 * showTime, 1000));
    assert.equal(await shown(app, 'preference'), false, 'the old shortcut still shows the studio');
    await showByNewShortcut();
    // The shortcut brings the studio back on its dashboard.
    await waitFor(async () => (await studioState(app)).view === 'home', { what: 'the home view' });
  } finally {
    await app.stop();
  }
});

/** Puts the pointer on a field of the studio and clicks, as a user would. */
async function clickField(app, selector) {
  const p = await screenPoint(app, selector);
  x('xdotool', ['windowactivate', '--sync', String(p.xid)]);
  x('xdotool', ['mousemove', '--sync', String(p.x), String(p.y), 'click', '1']);
  await waitFor(() => app.call('preference', `return !!document.querySelector(${JSON.stringify(`${selector}[data-recording]`)})`),
    { what: 'the field recording' });
}

test('a recording field takes the program\'s own shortcut, which acts again once the recording ends', async () => {
  const app = await startSignedIn();
  try {
    await studioReady(app);
    await openGeneral(app);
    const panelShown = () => shown(app, 'main');
    const hidePanel = async () => {
      await app.invoke('main', 'plugin:mor-window|hide_window');
      await waitFor(async () => !(await panelShown()), { what: 'the panel hidden' });
    };
    const field = '.shortcut-input';
    const notices = () => app.call('preference', 'return [...document.querySelectorAll(".ant-message-notice")].map((n) => n.textContent)');
    const before = await notices();
    // Alt+V is the panel's: while the field records it reaches the field.
    await clickField(app, field);
    x('xdotool', ['key', 'alt+v']);
    await waitFor(() => readStore(app.profile)?.globalStore?.shortcut?.preference === 'Alt+V', { what: 'Alt+V in the settings file' });
    assert.equal(await app.call('preference', 'return document.querySelector(".shortcut-input").innerText.trim()'), 'Alt + V');
    assert.equal(await panelShown(), false, 'the panel stayed hidden');
    // The two rows share the combination without a message; the panel keeps it.
    assert.deepEqual((await notices()).filter((n) => !before.includes(n)), []);
    x('xdotool', ['key', 'alt+v']);
    await waitFor(panelShown, { what: 'the panel shown by its shortcut after the recording' });
    await hidePanel();

    // A recording left by a click elsewhere, and one ended by hiding the window, give the keys back too.
    for (const leave of [
      async () => {
        const p = await screenPoint(app, '.page-header');
        x('xdotool', ['mousemove', '--sync', String(p.x), String(p.y), 'click', '1']);
        await waitFor(() => app.call('preference', 'return !document.querySelector(".shortcut-input[data-recording]")'), { what: 'the recording ended' });
      },
      async () => {
        await app.invoke('preference', 'plugin:mor-window|hide_window');
        await waitFor(async () => !(await shown(app, 'preference')), { what: 'the studio hidden' });
      },
    ]) {
      await app.invoke('preference', 'plugin:mor-window|show_window');
      await waitFor(() => shown(app, 'preference'), { what: 'the studio shown' });
      await clickField(app, field);
      await leave();
      x('xdotool', ['key', 'alt+v']);
      await waitFor(panelShown, { what: 'the panel shown by its shortcut' });
      await hidePanel();
    }
  } finally {
    await app.stop();
  }
});

// Each pop-up: how it opens, and the selector of it while it is open.
for (const [what, open, popup] of [
  ['the user menu', '.user-profile-button', '.ant-dropdown:not(.ant-dropdown-hidden)'],
  ['a select\'s list', '.settings-item .ant-select', '.ant-select-dropdown:not(.ant-select-dropdown-hidden)'],
]) {
  test(`Escape on ${what} closes it and leaves the studio shown`, async () => {
    const app = await startSignedIn();
    try {
      await studioReady(app);
      if (open !== '.user-profile-button') await openGeneral(app);
      const isOpen = () => app.call('preference', `const p = document.querySelector(${JSON.stringify(popup)}); return !!p && p.getBoundingClientRect().height > 0`);
      const p = await screenPoint(app, open);
      x('xdotool', ['windowactivate', '--sync', String(p.xid)]);
      x('xdotool', ['mousemove', '--sync', String(p.x), String(p.y), 'click', '1']);
      await waitFor(isOpen, { what: `${what} open` });
      x('xdotool', ['key', 'Escape']);
      await waitFor(async () => !(await isOpen()), { what: `${what} closed` });
      await sleep(500); // nothing is to come: allow the time the window would take to hide
      assert.equal(await shown(app, 'preference'), true, 'the studio is still shown');
      // Nothing open any more: Escape hides the window as before.
      x('xdotool', ['key', 'Escape']);
      await waitFor(async () => !(await shown(app, 'preference')), { what: 'the studio hidden' });
    } finally {
      await app.stop();
    }
  });
}

test('About shows the credited project\'s picture, while the pages load no picture from elsewhere', async () => {
  const app = await startSignedIn();
  try {
    app.ownService.setFile('/thanks/avatar.png', readFileSync(new URL('../../web/public/logo.png', import.meta.url)), 'image/png');
    await studioReady(app);
    await openView(app, 'about', '.about-page .settings-item');
    const picture = await waitFor(
      () => app.call('preference', `const img = document.querySelector('.about-page .settings-item img'); return img?.complete && img.naturalWidth > 0 && img.src`),
      { what: 'the picture shown' },
    );
    assert.match(picture, /\/thanks\/avatar\.png$/);
    // Any other remote origin stays refused by the policy.
    const refused = await app.call('preference', `
      const other = new URL(${JSON.stringify(app.ownService.url)});
      other.port = String(Number(other.port) + 1);
      return await new Promise((resolve) => {
        document.addEventListener('securitypolicyviolation', (e) => resolve(e.violatedDirective), { once: true });
        const img = new Image();
        img.src = other.origin + '/elsewhere.png';
      });`);
    assert.match(refused, /^img-src/);
  } finally {
    await app.stop();
  }
});

test('English and the dark theme chosen on the Settings page reach all three windows and the file', async () => {
  const app = await startSignedIn();
  try {
    await studioReady(app);
    await openGeneral(app);
    const xid = await app.xid('preference');
    // Opening the page sets the translated title even before any change.
    await waitFor(() => windowInfo(xid).title === 'Tervox AI Studio - מערכת הבינה המלאכותית המשפטית הפרטית שלך',
      { what: 'the Hebrew title' });
    const english = () => readStore(app.profile)?.globalStore?.appearance?.language === 'en-US';
    await pickOption(app, '.content-container .settings-item:nth-child(2) .ant-select', 'English', english);

    await waitFor(() => readStore(app.profile)?.globalStore?.appearance?.language === 'en-US', { what: 'en-US in the settings file' });
    await waitFor(() => windowInfo(xid).title === ENGLISH_TITLE && windowInfo(xid).title, { what: 'the English title' });
    const s = await waitFor(async () => {
      const now = await studioState(app);
      return now.dir === 'ltr' && now;
    }, { what: 'left to right' });
    assert.equal(s.sidebarLeft, 0);
    assert.equal(s.view, 'general');
    await waitFor(() => readStore(app.profile)?.globalStore?.appearance?.language === 'en-US', { what: 'en-US in the settings file' });
    // The clipboard panel and the agent window merge the broadcast: they turn
    // left to right and show their English texts.
    for (const [label, selector, text] of [['main', '[data-testid="panel-title"]', 'Local Memory'], ['agent', '.agent-window-title', 'AI Assistant']]) {
      await waitFor(() => app.call(label, `return document.documentElement.dir === "ltr" && document.querySelector(${JSON.stringify(selector)})?.textContent.trim() === ${JSON.stringify(text)}`),
        { what: `the ${label} window in English` });
    }

    // The theme from its row of the same page: all three windows go dark.
    await app.call('preference', `[...document.querySelectorAll('.content-container .settings-item')]
      .find((row) => row.textContent.includes('Theme')).querySelector('.ant-select').dataset.row = 'theme'; return true`);
    await pickOption(app, '[data-row="theme"]', 'Dark', () => readStore(app.profile)?.globalStore?.appearance?.theme === 'dark');
    for (const label of ['preference', 'main', 'agent']) {
      await waitFor(() => app.call(label, 'return document.documentElement.classList.contains("dark")'), { what: `the ${label} window dark` });
    }
    const file = readFileSync(storeFile(app.profile), 'utf8');
    assert.match(file, /^\{\n {2}"globalStore": \{/);
    assert.deepEqual(Object.keys(JSON.parse(file)).sort(), ['betaStore', 'clipboardStore', 'globalStore', 'promptsStore']);
  } finally {
    await app.stop();
  }
});

test('the start-at-log-on switch creates and removes the autostart entry', async () => {
  const app = await startSignedIn();
  const entry = join(app.profile.config, 'autostart', `${APP_ID}.desktop`);
  try {
    await studioReady(app);
    await openGeneral(app);
    // On by default: opening the page creates the entry.
    await waitFor(() => existsSync(entry), { what: 'the entry created' });
    assert.match(readFileSync(entry, 'utf8'), /^Exec=.* --auto-launch$/m);
    const toggle = async () => {
      const sw = await screenPoint(app, '.content-container .settings-item:nth-child(1) .ant-switch');
      x('xdotool', ['mousemove', String(sw.x), String(sw.y), 'click', '1']);
    };
    await toggle();
    await waitFor(() => !existsSync(entry), { what: 'the entry removed' });
    await waitFor(() => readStore(app.profile)?.globalStore?.app?.autoStart === false, { what: 'false in the settings file' });
    await toggle();
    await waitFor(() => existsSync(entry), { what: 'the entry created again' });
  } finally {
    await app.stop();
  }
});

/** Right-clicks the icon and picks the menu's nth item. */
function chooseFromTrayMenu(icon, n) {
  x('xdotool', ['mousemove', String(icon.x), String(icon.y), 'click', '3']);
  return waitFor(popupMenuShown, { what: 'the tray menu' }).then(() => {
    x('xdotool', ['key', ...Array(n).fill('Down'), 'Return']);
  });
}

test('the tray icon opens the studio on a left click and its Exit ends the process with 0', async () => {
  const app = await startApp();
  try {
    await studioReady(app);
    const icon = await waitFor(() => trayIcon(), { what: 'the icon in the tray host' });
    const icons = x('xwininfo', ['-root', '-tree']).split('\n').filter((l) => l.includes('("app-tray" "app-tray")'));
    assert.equal(icons.length, 1, icons.join('\n'));
    await click(app, '.preference-sidebar div[data-tab="general"]');
    await waitFor(async () => (await studioState(app)).view === 'general', { what: 'the general view' });
    await app.invoke('preference', 'plugin:mor-window|hide_window');
    await waitFor(async () => !(await shown(app, 'preference')), { what: 'the studio hidden' });
    x('xdotool', ['mousemove', String(icon.x), String(icon.y), 'click', '1']);
    await waitFor(() => shown(app, 'preference'), { what: 'the studio shown by a left click' });
    await waitFor(async () => (await studioState(app)).view === 'home', { what: 'the dashboard after the click' });

    await chooseFromTrayMenu(icon, 3);
    const gone = await Promise.race([app.exitPromise, sleep(15000).then(() => null)]);
    assert.deepEqual(gone, { code: 0, signal: null });
    await waitFor(() => !trayIcon(), { what: 'the icon to leave the tray host' });
  } finally {
    await app.stop();
  }
});

test('the tray menu Restart brings up a new process on the same profile', async () => {
  const app = await startApp();
  let relaunched = null;
  try {
    await studioReady(app);
    const icon = await waitFor(() => trayIcon(), { what: 'the icon in the tray host' });
    const oldPid = windowInfo(await app.xid('preference')).pid;
    await chooseFromTrayMenu(icon, 2);
    const gone = await Promise.race([app.exitPromise, sleep(15000).then(() => null)]);
    assert.deepEqual(gone, { code: 0, signal: null });
    // The new process is no child of ours; it answers on the same control socket.
    relaunched = new RunningApp({ stdout: { on() {} }, stderr: { on() {} }, on() {} }, app.socket, app.profile);
    await waitFor(async () => {
      const ws = await relaunched.windows();
      return ws.length === 3 && ws.every((w) => w.xid);
    }, { timeout: 30000, what: 'the relaunched program' });
    const newPid = windowInfo(await relaunched.xid('preference')).pid;
    assert.ok(newPid && newPid !== oldPid, `new ${newPid}, old ${oldPid}`);
    await waitFor(() => relaunched.call('preference', 'return !!document.querySelector(".preference-sidebar")'),
      { what: 'the studio page of the new process' });
    await waitFor(() => trayIcon(), { what: 'its icon in the tray host' });
  } finally {
    if (relaunched) await relaunched.request({ op: 'exit', code: 0 }).catch(() => {});
    await app.stop();
  }
});
