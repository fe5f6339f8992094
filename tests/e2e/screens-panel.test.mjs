// The panel, the account and the agent window as a user meets them, in the
// real program against the test service: a failed submission's panel in
// view, whole lines on the panel's cards, the agent window following the
// studio's settings, one failed re-login for all windows, the login form
// after a slow keyring, windows that draw while the gallery site hangs, and
// the list's back-to-top button clear of the header strip.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { scrollToCard, showPanel } from './panelKit.mjs';
import { fixture, makeProfile, sleep, startApp, waitFor, windowInfo, x } from './harness.mjs';
import { startService, startSignedIn, submitLogin } from './studioKit.mjs';

const APP_ID = 'ai.tervox.agent';
const PASSWORD = 'pa55-Secret!word';
const TOKEN = 'tok-7b21';
const HOUR = 3_600_000;
const GALLERY_FILE = (language) => `/tervox-ai-studio/prompts-${language}.json`;

/** A profile whose settings file sets the interface language and theme. */
function profileWith({ language = 'en-US', isDark = false } = {}) {
  const profile = makeProfile();
  mkdirSync(join(profile.data, APP_ID), { recursive: true });
  writeFileSync(join(profile.data, APP_ID, '.store.json'), JSON.stringify({ globalStore: { appearance: { language, isDark } } }));
  return profile;
}

const addDana = (service, extra = {}) =>
  service.addUser({ username: 'dana', password: PASSWORD, token: TOKEN, user: { id: 12, username: 'dana', email: 'dana@firm.example', displayName: 'Dana Levi' }, ...extra });
const signInDana = (service, profile = profileWith(), env) => startSignedIn({ service, username: 'dana', password: PASSWORD, profile, env });
/** The process of the desktop session's secret service (the scripts start one per session). */
const secretServicePid = () =>
  Number(
    /uint32 (\d+)/.exec(
      execFileSync('dbus-send', ['--session', '--print-reply', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus.GetConnectionUnixProcessID', 'string:org.freedesktop.secrets'], { encoding: 'utf8' }),
    )[1],
  );
const logins = (service) => service.requests({ path: '/webhook/auth', method: 'POST' });

test('a failed document submission brings its error panel into view', async () => {
  const service = await startService();
  addDana(service);
  const app = await signInDana(service);
  try {
    service.script('/webhook/v2', { status: 500, statusText: 'Internal Server Error', body: {} }, { agentType: 'doc_architect' });
    await app.invoke('preference', 'plugin:event|emit', { event: 'window-view-change', payload: { windowLabel: 'preference', view: 'documents/workspace' } });
    await waitFor(() => app.call('preference', `return !!document.querySelector('[data-wizard="generator"] .ant-upload-drag')`), { what: 'the wizard' });
    await app.call('preference', `
      const dt = new DataTransfer();
      dt.items.add(new File([new Uint8Array([80, 75, 3, 4])], 'lease.docx', { type: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document' }));
      const area = document.querySelector('.ant-upload-drag');
      area.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: dt }));
      area.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: dt }));
      return true;`);
    await waitFor(() => app.call('preference', `return !!document.querySelector('.document-file-info')`), { what: 'the dropped document' });
    await app.call('preference', `document.querySelector('.document-next-button').click(); return true`);
    await waitFor(() => app.call('preference', `return !!document.querySelector('.documents-page textarea')`), { what: 'the instructions step' });
    await app.call('preference', `
      const area = document.querySelector('.documents-page textarea');
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, 'Add a break clause');
      area.dispatchEvent(new Event('input', { bubbles: true }));
      for (let el = area; el; el = el.parentElement) el.scrollTop = 0;
      document.querySelector('.document-submit-button').click();
      return true;`);
    await waitFor(() => app.call('preference', `return !!document.querySelector('.result-notification')`), { what: 'the error panel' });
    // Every box that clips the panel, up to the window, must show all of it.
    const inView = () =>
      app.call('preference', `
        const panel = document.querySelector('.result-notification').getBoundingClientRect();
        let top = 0, bottom = innerHeight;
        for (let el = document.querySelector('.result-notification').parentElement; el; el = el.parentElement) {
          if (getComputedStyle(el).overflowY === 'visible') continue;
          const r = el.getBoundingClientRect();
          top = Math.max(top, r.top); bottom = Math.min(bottom, r.bottom);
        }
        return panel.top >= top - 1 && panel.bottom <= bottom + 1 ? true : { panel: [panel.top, panel.bottom], view: [top, bottom] };`);
    await waitFor(async () => (await inView()) === true, { timeout: 5000, what: 'the error panel in view' });
  } finally {
    await app.stop();
    await service.stop();
  }
});

/**
 * The program started on a history that holds `rows` ([id, text] pairs, or [id, text, 'html', html]), all copied on one day;
 * `after`: SQL run on the history once they are in.
 */
async function startWithHistory(profile, rows, after) {
  const dataDir = join(profile.data, APP_ID);
  const app = await startApp({ profile });
  // The file comes first, its table a moment later.
  const dbFile = () => join(dataDir, readdirSync(dataDir).find((f) => f.endsWith('.db')));
  const hasTable = () =>
    readdirSync(dataDir).some((f) => f.endsWith('.db')) &&
    execFileSync('sqlite3', [dbFile(), "SELECT count(*) FROM sqlite_master WHERE name = 'history'"], { encoding: 'utf8' }).trim() === '1';
  await waitFor(hasTable, { what: 'the history table' });
  await app.stop();
  const values = rows.map(([id, text, type = 'text', html = text], i) => {
    const q = (t) => t.replaceAll("'", "''");
    return `('${id}', '${type}', '${type === 'html' ? 'text' : type}', '${q(html)}', '${q(text)}', ${text.length}, 0, 0, 0, '2026-03-01 10:${String(i % 60).padStart(2, '0')}:01')`;
  });
  execFileSync('sqlite3', [dbFile(), `INSERT INTO history (id, type, [group], value, search, count, width, height, favorite, createTime) VALUES ${values.join(', ')};`]);
  if (after) execFileSync('sqlite3', [dbFile(), after]);
  return startApp({ profile });
}

// Texts whose UTF-16 units are mostly marks and joiners: a card counts what they draw.
const POINTED = 'בְּרֵאשִׁ֖ית בָּרָ֣א אֱלֹהִ֑ים אֵ֥ת הַשָּׁמַ֖יִם וְאֵ֥ת הָאָֽרֶץ׃ וְהָאָ֗רֶץ הָיְתָ֥ה תֹ֙הוּ֙ וָבֹ֔הוּ וְחֹ֖שֶׁךְ עַל־פְּנֵ֣י תְה֑וֹם ';
const FAMILIES = '👨‍👩‍👧‍👦 👩🏽‍💻 🏳️‍🌈 ';

test('panel cards show four whole lines ending in an ellipsis, and the English header ends in one before the buttons', async () => {
  const profile = profileWith({ language: 'en-US' });
  const paragraph =
    'The parties agree that the supplier shall deliver the goods described in the schedule within thirty days of the order, and that any delay beyond that period entitles the buyer to terminate this agreement without further notice.';
  const cards = [
    ['paragraph', paragraph],
    ['lines', 'Line one\nLine two\nLine three\nLine four\nLine five\nLine six'],
    ['hebrew', 'הצדדים מסכימים כי הספק יספק את הטובין המתוארים בנספח בתוך שלושים יום ממועד ההזמנה, וכי כל איחור מעבר לתקופה זו מקנה לקונה זכות לבטל הסכם זה ללא הודעה נוספת. '.repeat(2)],
    ['pointed', POINTED.repeat(40)],
    ['emoji', FAMILIES.repeat(300)],
    ['blank', 'First line\n\nSecond paragraph\n\nThird paragraph\n\nFourth paragraph\n\nFifth'],
  ];
  const app = await startWithHistory(profile, cards);
  try {
    await waitFor(() => app.call('main', `return document.querySelectorAll('[data-entry-id]').length >= 3`), { what: 'the cards' });
    await showPanel(app);
    for (const [id] of cards) {
      await scrollToCard(app, id);
      const m = await app.call('main', `
        const card = document.querySelector('[data-entry-id="${id}"]');
        const layer = card.querySelector('[data-layer="content"]');
        const body = layer.parentElement.getBoundingClientRect();
        const text = layer.querySelector('[dir=auto]');
        const box = text.getBoundingClientRect();
        const style = getComputedStyle(text);
        return { bodyBottom: body.bottom, textBottom: box.bottom, height: box.height, lineHeight: parseFloat(style.lineHeight),
                 clamp: Number(style.webkitLineClamp), overflows: text.scrollHeight > text.clientHeight + 1, text: text.textContent };`);
      assert.ok(m.lineHeight > 0, `${id}: a line height in pixels`);
      const lines = m.height / m.lineHeight;
      assert.ok(Math.abs(lines - Math.round(lines)) < 0.05, `${id}: ${lines} lines shown, one cut through`);
      assert.ok(m.textBottom <= m.bodyBottom + 0.5, `${id}: the text ends ${m.textBottom - m.bodyBottom} px below the card's body`);
      assert.ok(Math.round(lines) === 4 && m.clamp === 4, `${id}: ${lines} lines against a clamp of ${m.clamp}`);
      assert.ok(m.overflows, `${id}: the rest is cut (and the clamp's ellipsis drawn)`);
      assert.doesNotMatch(m.text, /\n\s*\n/, `${id}: a blank line takes one of the card's lines`);
    }
    await scrollToCard(app, 'paragraph');
    const header = await app.call('main', `
      const card = document.querySelector('[data-entry-id="paragraph"]');
      const row = card.querySelector('[data-testid="item-header"]');
      const clip = row.parentElement.getBoundingClientRect();
      const buttons = card.querySelector('.item-buttons').getBoundingClientRect();
      const items = [...row.children].filter((el) => el.tagName === 'SPAN').map((el) => {
        const r = el.getBoundingClientRect();
        return { text: el.textContent, right: r.right, cut: el.scrollWidth > el.clientWidth + 1, ellipsis: getComputedStyle(el).textOverflow === 'ellipsis' };
      });
      return { text: row.innerText, clipRight: clip.right, buttonsLeft: buttons.left, items };`);
    assert.match(header.text, /Plain Text/);
    for (const item of header.items) {
      assert.ok(item.right <= header.clipRight + 0.5 || item.ellipsis, `"${item.text}" runs under the buttons: ${JSON.stringify(header)}`);
      assert.ok(!item.cut || item.ellipsis, `"${item.text}" is cut without an ellipsis`);
    }
    assert.ok(header.clipRight <= header.buttonsLeft, 'the header ends before the buttons');
  } finally {
    await app.stop();
  }
});

test('an HTML card taller than its row is cut at the row, with nothing drawn over it; one that fits is whole', async () => {
  const table = `<table>${Array.from({ length: 6 }, (_, i) => `<tr><td>Clause ${i + 1}</td><td>Term ${i + 1}</td></tr>`).join('')}</table>`;
  const app = await startWithHistory(profileWith({ language: 'en-US' }), [
    ['table', 'Clause 1 Term 1', 'html', table],
    ['short', 'One line', 'html', '<p>One line</p>'],
  ]);
  try {
    await waitFor(() => app.call('main', `return document.querySelectorAll('[data-entry-id] .html-view').length === 2`), { what: 'the two HTML cards' });
    const cards = await app.call('main', `
      const look = (id) => {
        const card = document.querySelector('[data-entry-id="' + id + '"]');
        const v = card.querySelector('.html-view');
        return { cut: v.scrollHeight > v.clientHeight + 1, inside: v.getBoundingClientRect().bottom <= card.getBoundingClientRect().bottom + 0.5,
          mask: (getComputedStyle(v).webkitMaskImage || 'none') !== 'none' };
      };
      return { table: look('table'), short: look('short') };`);
    assert.deepEqual(cards, { table: { cut: true, inside: true, mask: false }, short: { cut: false, inside: true, mask: false } });
  } finally {
    await app.stop();
  }
});

// Texts of either direction in a panel of either: a line starts at the card's left or right edge.
const BOTH_WAYS = (i) => (i % 2 ? `Clause ${i + 1}: the tenant keeps the premises in good repair.` : `סעיף ${i + 1}: השוכר ישמור על המושכר במצב תקין.`);
for (const language of ['en-US', 'he-IL']) test(`the back-to-top button of a scrolled list stands clear of the header strip and of the cards’ text (${language})`, async () => {
  const rows = Array.from({ length: 30 }, (_, i) => [`row${i}`, BOTH_WAYS(i)]);
  const app = await startWithHistory(profileWith({ language }), rows);
  try {
    await waitFor(() => app.call('main', `return document.querySelectorAll('[data-entry-id]').length >= 3`), { what: 'the cards' });
    // The shortcut is taken a moment after the page draws: press until the panel shows.
    await showPanel(app);
    await app.call('main', `document.querySelector('[data-testid="history-list"]').scrollTop = 600; return true`);
    const g = await waitFor(
      () =>
        app.call('main', `
          const button = document.querySelector('.ant-float-btn');
          if (!button || button.getBoundingClientRect().width === 0 || getComputedStyle(button).opacity !== '1') return null;
          const rect = (el) => { const r = el.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
          const header = document.querySelector('[data-testid="panel-body"]').firstElementChild;
          const texts = [...document.querySelectorAll('[data-entry-id] [data-layer="content"]')].map(rect);
          return { button: rect(button), header: rect(header), list: rect(document.querySelector('[data-testid="history-list"]')), texts };`),
      { what: 'the back-to-top button' },
    );
    assert.ok(g.button.top >= g.header.bottom, `the button at ${g.button.top}–${g.button.bottom} floats over the header strip ending at ${g.header.bottom}`);
    assert.ok(g.button.top >= g.list.top && g.button.bottom <= g.list.bottom, `the button ${JSON.stringify(g.button)} is over the list ${JSON.stringify(g.list)}`);
    // Any scroll brings some card's text to the button's height: it must stand beside every text column.
    const beside = (a, b) => Math.min(a.right, b.right) <= Math.max(a.left, b.left);
    assert.deepEqual(g.texts.filter((t) => !beside(g.button, t)), [], `the button ${JSON.stringify(g.button)} stands over a card's text`);
  } finally {
    await app.stop();
  }
});

test('a cut card says how much of the copy its row kept, and counts are grouped, in either language', async () => {
  for (const [language, kept, chars] of [
    // Each size isolated, so that it reads "60 MB" inside the Hebrew sentence too.
    ['en-US', '\u20662.5 MB\u2069 of \u206660 MB\u2069 kept', '1,234,567 Characters'],
    ['he-IL', 'נשמרו \u20662.5 MB\u2069 מתוך \u206660 MB\u2069', '1,234,567 תווים'],
  ]) {
    const app = await startWithHistory(profileWith({ language }), [['cut', 'x'], ['counted', 'y']],
      "UPDATE history SET subtype = 'cut', count = 62914560, value = replace(hex(zeroblob(1310720)), '00', 'x'), search = replace(hex(zeroblob(1310720)), '00', 'xx') WHERE id = 'cut'; UPDATE history SET count = 1234567 WHERE id = 'counted';");
    try {
      const texts = await waitFor(() => app.call('main', `
        const cut = document.querySelector('[data-entry-id="cut"] [data-testid="card-cut"]');
        const header = document.querySelector('[data-entry-id="counted"] [data-testid="item-header"]');
        return cut && header ? { cut: cut.textContent, header: header.textContent } : null;`), { what: 'the cut card' });
      assert.equal(texts.cut, kept);
      assert.ok(texts.header.includes(chars), `${language}: "${texts.header}" without "${chars}"`);
    } finally {
      await app.stop();
    }
  }
});

test('the agent window follows a change of language and theme made in the studio at once', async () => {
  const app = await startApp({ profile: profileWith({ language: 'he-IL', isDark: false }) });
  try {
    const look = () => app.call('agent', `return { dir: document.documentElement.dir, dark: document.documentElement.classList.contains('dark'), title: document.querySelector('.agent-window-title')?.textContent }`);
    const before = await look();
    assert.deepEqual([before.dir, before.dark], ['rtl', false]);
    // What the studio sends when a setting changes: its whole settings tree.
    await app.call('preference', `
      const tree = { globalStore: { appearance: { theme: 'dark', isDark: true, language: 'en-US' } } };
      await window.__TERVOX_IPC__.invoke('plugin:event|emit', { event: 'store-changed', payload: tree });
      return true;`);
    const after = await waitFor(async () => {
      const now = await look();
      return now.dir === 'ltr' && now.dark ? now : false;
    }, { timeout: 5000, what: 'the agent window in English and dark' });
    assert.equal(after.title, 'AI Assistant');
    assert.notEqual(before.title, after.title);
  } finally {
    await app.stop();
  }
});

test('a failed re-login leaves the session, and each window tries again at its next check', async () => {
  const service = await startService();
  addDana(service);
  const profile = profileWith();
  let app = await signInDana(service, profile);
  await app.stop();
  const before = logins(service).length;
  addDana(service, { status: 500 });
  app = await startApp({ profile, service, env: { TERVOX_TEST_CLOCK_OFFSET_MS: String(25 * HOUR) } });
  try {
    // Each window's own check at start holds the shared lock before these: once
    // they end, every window has checked twice, and each check found the
    // session due again, since a failure changes nothing stored.
    await Promise.all(['main', 'preference', 'agent'].map((label) => app.call(label, 'return await window.__TERVOX_TEST__.runTokenRefreshCheck()')));
    // A start check that had not taken the lock yet may still be on its way.
    await waitFor(() => logins(service).length - before >= 6, { what: 'a re-login for each of the six checks' });
    assert.equal(logins(service).length - before, 6, 'one re-login for each of the six checks');
    assert.equal(await app.call('main', 'return window.__TERVOX_TEST__.authStore.isAuthenticated'), true, 'the old session stays');
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('after a sign-out the login screen comes back with its form, however slow the keyring write was', async () => {
  const service = await startService();
  addDana(service);
  const app = await startApp({ service, profile: profileWith() });
  try {
    await app.invoke('preference', 'plugin:credentials|delete', { name: 'auth_credentials' });
    // This session's secret service is held still until the login screen has
    // faded out, so the keyring write ends only after it.
    const keyring = secretServicePid();
    process.kill(keyring, 'SIGSTOP');
    try {
      await submitLogin(app, 'dana', PASSWORD);
      await waitFor(() => app.call('preference', 'return !document.querySelector(".auth-overlay")'), { what: 'the login screen gone' });
    } finally {
      process.kill(keyring, 'SIGCONT');
    }
    await waitFor(
      async () => (await app.invoke('preference', 'plugin:credentials|read', { name: 'auth_credentials' })).value,
      { what: 'the slow keyring write done' },
    );
    await waitFor(() => app.call('preference', 'return !!document.querySelector(".user-profile-button")'), { what: 'the user menu' });
    await app.call('preference', 'document.querySelector(".user-profile-button").click(); return true');
    await waitFor(() => app.call('preference', 'return document.querySelectorAll(".ant-dropdown-menu-item").length >= 2'), { what: 'the user menu open' });
    await app.call('preference', 'document.querySelectorAll(".ant-dropdown-menu-item")[1].click(); return true');
    const screen = await waitFor(
      () => app.call('preference', `const o = document.querySelector('.auth-overlay'); return o && { form: !!o.querySelector('input#login_username'), success: !!o.querySelector('.auth-success-indicator') }`),
      { what: 'the login screen back' },
    );
    assert.deepEqual(screen, { form: true, success: false });
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('with the gallery site slow the windows draw at once with the built-in prompts, and the downloaded ones replace them', async () => {
  const service = await startService();
  for (const language of ['en-US', 'he-IL']) {
    const body = { galleryPrompts: [{ title: `Downloaded ${language}`, content: 'Review the lease.', category: 'Served', author: 'Site', createdAt: '2024-01-19T00:00:00Z' }] };
    service.script(GALLERY_FILE(language), [{ body, delayMs: 12000 }], { repeat: true });
  }
  const app = await startApp({ service, profile: profileWith({ language: 'en-US' }) });
  try {
    // The studio is shown at start and loads first: the first gallery request is
    // its own. A start-up that waited on the site painted 4 s or more after it.
    const asked = Math.min(...['en-US', 'he-IL'].map((l) => service.requests({ path: GALLERY_FILE(l) })[0].at));
    const painted = await app.call('preference', `const p = performance.getEntriesByName('first-contentful-paint')[0]; return p ? performance.timeOrigin + p.startTime : null`);
    assert.ok(painted !== null, 'the studio painted');
    assert.ok(painted - asked < 4000, `the studio painted ${Math.round(painted - asked)} ms after asking for the gallery`);
    for (const t of ['welcome', 'my_prompts', 'gallery_prompts', 'prompt_tools']) {
      await app.call('preference', `localStorage.setItem('tour_${t}_completed', 'true'); return true`);
    }
    const titles = () => app.call('preference', `return [...document.querySelectorAll('[data-tour="prompts-gallery-card"] .card-title')].map((e) => e.textContent)`);
    await waitFor(
      async () => {
        await app.invoke('preference', 'plugin:event|emit', { event: 'window-view-change', payload: { windowLabel: 'preference', view: 'prompts/templates' } });
        // The studio sends itself home once after it starts, which can undo the change: ask again if the cards do not come.
        return waitFor(async () => (await titles()).length > 0, { timeout: 3000, what: 'the gallery cards' }).catch(() => false);
      },
      { what: 'the gallery page' },
    );
    const shown = await titles();
    assert.ok(shown.length > 1 && !shown.includes('Downloaded en-US'), 'the built-in prompts while the site is slow');
    await waitFor(async () => (await titles()).join() === 'Downloaded en-US', { timeout: 30000, what: 'the downloaded prompts' });
  } finally {
    await app.stop();
    await service.stop().catch(() => {});
  }
});

// Screenshots of the panel (an HTML card cut by its row, a Hebrew file name,
// a copy made during a search) and of the agent window after a word
// processor's HTML selection, in both languages and themes, to look at by
// eye: PANEL_SCREENSHOTS=DIR.
const shots = process.env.PANEL_SCREENSHOTS;
test('screenshots of the panel and the agent window in both languages and themes', { skip: !shots, timeout: 600000 }, async () => {
  mkdirSync(shots, { recursive: true });
  const folder = mkdtempSync(join(tmpdir(), 'tervox-shots-'));
  const file = join(folder, 'חוזה שכירות - Acme (v1).docx');
  writeFileSync(file, 'PK');
  const table = `<table>${Array.from({ length: 6 }, (_, i) => `<tr><td>Clause ${i + 1}</td><td>Term ${i + 1}</td></tr>`).join('')}</table>`;
  const text = 'Clause 4: the deposit is returned within thirty days of the end of the lease.';
  const html = `<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv="content-type" content="text/html; charset=utf-8"/><title></title></head>\n<body lang="en-US"><p>${text}</p>\n</body>\n</html>`;
  for (const language of ['he-IL', 'en-US']) {
    for (const isDark of [false, true]) {
      const name = (what) => join(shots, `${what}-${language}-${isDark ? 'dark' : 'light'}.png`);
      const app = await startWithHistory(profileWith({ language, isDark }), [
        ['lease', 'Lease renewal notice for the tenant'],
        ['table', 'Clause 1 Term 1', 'html', table],
        ['file', 'חוזה שכירות - Acme (v1).docx', 'files', JSON.stringify([file])],
      ]);
      const children = [];
      try {
        const main = await showPanel(app);
        await waitFor(() => app.call('main', `return document.querySelectorAll('[data-entry-id]').length === 3`), { what: 'the three cards' });
        await app.call('main', `const i = document.querySelector('[data-testid="search"] input, input[data-testid="search"]');
          Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(i, 'lease'); i.dispatchEvent(new Event('input', { bubbles: true })); return true`);
        await waitFor(() => app.call('main', `return document.querySelectorAll('[data-entry-id]').length === 1`), { what: 'the search result' });
        execFileSync('xclip', ['-selection', 'clipboard', '-t', 'UTF8_STRING'], { input: 'Parking permit for the second floor', stdio: ['pipe', 'ignore', 'ignore'] });
        await waitFor(() => app.call('main', `return document.querySelectorAll('[data-entry-id]').length === 2`), { what: 'the copy on top' });
        execFileSync('import', ['-window', String(main), name('panel-copy-during-search')]);
        await app.call('main', `const i = document.querySelector('[data-testid="search"] input, input[data-testid="search"]');
          Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(i, ''); i.dispatchEvent(new Event('input', { bubbles: true })); return true`);
        await waitFor(() => app.call('main', `return document.querySelectorAll('[data-entry-id]').length === 4`), { what: 'every card' });
        await new Promise((r) => setTimeout(r, 500));
        execFileSync('import', ['-window', String(main), name('panel-cards')]);

        const source = spawn(fixture('select-source'), [text, html], { stdio: ['ignore', 'pipe', 'inherit'] });
        children.push(source);
        let out = '';
        source.stdout.on('data', (d) => (out += d));
        const sid = await waitFor(() => out.match(/READY (\d+)/)?.[1], { what: 'the selection window' });
        x('xdotool', ['windowactivate', '--sync', sid]);
        x('xdotool', ['key', '--clearmodifiers', 'alt+a']);
        const agent = await app.xid('agent');
        await waitFor(() => windowInfo(agent).mapped && app.call('agent', `return !!document.querySelector('.captured-preview')?.textContent`), { what: 'the agent header' });
        await new Promise((r) => setTimeout(r, 500));
        execFileSync('import', ['-window', String(agent), name('agent-html-selection')]);
      } finally {
        for (const c of children) c.kill();
        await app.stop();
      }
    }
  }
});

// A desktop without a keyring: the program is given a session bus of its own
// that starts no services, so no secret service answers on it.
const BUS_WITHOUT_SERVICES = `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN" "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy></busconfig>`;
function busWithoutKeyring() {
  const config = join(mkdtempSync(join(tmpdir(), 'tervox-bus-')), 'bus.conf');
  writeFileSync(config, BUS_WITHOUT_SERVICES);
  const out = execFileSync('dbus-daemon', [`--config-file=${config}`, '--fork', '--print-address=1', '--print-pid=1'], { encoding: 'utf8' }).trim().split('\n');
  return { address: out[0], stop: () => process.kill(Number(out[1])) };
}

test('signing in with no keyring tells once, in the interface language, that the daily re-login will ask for the password', { timeout: 300000 }, async () => {
  const looks = shots ? [['he-IL', false], ['he-IL', true], ['en-US', false], ['en-US', true]] : [['he-IL', false], ['en-US', false]];
  const wanted = { 'he-IL': /הכניסה היומית תבקש את הסיסמה/, 'en-US': /daily re-login will ask for your password/ };
  for (const [language, isDark] of looks) {
    const bus = busWithoutKeyring();
    const service = await startService();
    addDana(service);
    const app = await startApp({ profile: profileWith({ language, isDark }), service, env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
    try {
      await submitLogin(app, 'dana', PASSWORD);
      const notices = () => app.call('preference', `return [...document.querySelectorAll('.ant-message-notice')].map((n) => n.textContent)`);
      const seen = await waitFor(async () => {
        const all = await notices();
        return all.some((t) => wanted[language].test(t)) && all;
      }, { what: 'the notice of the re-login' });
      assert.equal(seen.filter((t) => wanted[language].test(t)).length, 1, 'said once');
      // It wraps instead of running in one line over the header's buttons.
      const box = await app.call('preference', `const n = [...document.querySelectorAll('.ant-message-notice')].find((e) => /${wanted[language].source}/.test(e.textContent)).firstElementChild;
        const r = n.getBoundingClientRect(), s = document.querySelector('.support-button').getBoundingClientRect();
        return { left: r.left, right: r.right, width: innerWidth, overSupport: r.left < s.right && s.left < r.right };`);
      assert.ok(box.left >= 0 && box.right <= box.width && !box.overSupport, `inside the window, clear of the support button: ${JSON.stringify(box)}`);
      if (shots) {
        const xid = String(await app.xid('preference'));
        // The notice slides in from above the window.
        await waitFor(() => app.call('preference', `return [...document.querySelectorAll('.ant-message-notice')].every((n) => getComputedStyle(n).opacity === '1' && n.getBoundingClientRect().top >= 0)`), { what: 'the notices in place' });
        execFileSync('import', ['-window', xid, join(shots, `login-no-keyring-${language}-${isDark ? 'dark' : 'light'}.png`)]);
      }
    } finally {
      await app.stop();
      await service.stop();
      bus.stop();
    }
  }
});

/** A journal of held copies as an earlier run leaves it: each text one change never acknowledged. */
function journalOf(texts, firstTime) {
  const records = texts.map((text, i) => {
    const bytes = Buffer.from(text);
    const body = Buffer.alloc(8 + 8 + 4 + 4 + 1 + 4 + 8 + bytes.length);
    let at = body.writeBigUInt64LE(BigInt(i + 1), 0);
    at = body.writeDoubleLE(firstTime + i * 1000, at);
    at = body.writeUInt32LE(1, at); // text offered
    at = body.writeUInt32LE(1, at); // one format read
    at = body.writeUInt8(0, at); // text
    at = body.writeInt32LE(-1, at); // read without error
    at = body.writeBigUInt64LE(BigInt(bytes.length), at);
    bytes.copy(body, at);
    const head = Buffer.alloc(9);
    head.write('C', 0);
    head.writeBigUInt64LE(BigInt(body.length), 1);
    return Buffer.concat([head, body]);
  });
  return Buffer.concat(records);
}

// The panel's notice of copies an earlier run left waiting, and the card of
// a copy too long for its row, in both languages and themes, to look at by
// eye: PANEL_SCREENSHOTS=DIR.
const panelShots = process.env.PANEL_SCREENSHOTS;
test('screenshots of the panel notices and a cut card in both languages and themes', { skip: !panelShots, timeout: 600000 }, async () => {
  mkdirSync(panelShots, { recursive: true });
  for (const language of ['he-IL', 'en-US']) {
    for (const dark of [false, true]) {
      const profile = makeProfile({ store: { globalStore: { appearance: { language, theme: dark ? 'dark' : 'light', isDark: dark } } } });
      const app = await startWithHistory(profile, [['cut', 'x'.repeat(300), 'text']]);
      await app.stop();
      execFileSync('sqlite3', [join(profile.data, APP_ID, readdirSync(join(profile.data, APP_ID)).find((f) => f.endsWith('.db'))), "UPDATE history SET subtype = 'cut', count = 62914560 WHERE id = 'cut'"]);
      writeFileSync(join(profile.data, APP_ID, 'clipboard-held.journal'), journalOf(['left waiting 1', 'left waiting 2', 'left waiting 3'], Date.now() - 60000));
      const again = await startApp({ profile });
      try {
        await waitFor(() => again.call('main', `return !!document.querySelector('[data-testid="notice-copies-restored"]') && !!document.querySelector('[data-testid="card-cut"]')`), { what: 'the notice and the cut card' });
        await showPanel(again);
        const xid = String(await again.xid('main'));
        execFileSync('import', ['-window', xid, join(panelShots, `panel-notices-${language}-${dark ? 'dark' : 'light'}.png`)]);
        await scrollToCard(again, 'cut');
        execFileSync('import', ['-window', xid, join(panelShots, `panel-cut-card-${language}-${dark ? 'dark' : 'light'}.png`)]);
      } finally {
        await again.stop();
      }
    }
  }
});

// The cards of each kind, a long pointed Hebrew text, a file present and one
// deleted since, and a cut copy, in both languages and themes, to look at by
// eye: PANEL_SCREENSHOTS=DIR.
test('screenshots of the cards in both languages and themes', { skip: !panelShots, timeout: 600000 }, async () => {
  mkdirSync(panelShots, { recursive: true });
  const folder = mkdtempSync(join(tmpdir(), 'tervox-cards-'));
  const present = join(folder, 'חוזה שכירות - Acme (v1).docx');
  writeFileSync(present, 'PK');
  const deleted = join(folder, 'Deleted since.pdf');
  const para = '<p>The parties agree that the supplier shall deliver the goods described in the schedule within thirty days of the order.</p><p>Any delay entitles the buyer to terminate.</p>';
  const rows = [
    ['pointed', POINTED.repeat(8)],
    ['paragraph', 'The parties agree that the supplier shall deliver the goods described in the schedule within thirty days of the order, and that any delay beyond that period entitles the buyer to terminate this agreement without further notice.'],
    ['blank', 'First line\n\nSecond paragraph\n\nThird paragraph\n\nFourth paragraph'],
    ['html', 'The parties agree', 'html', para],
    ['files', 'two files', 'files', JSON.stringify([present, deleted])],
    ['emoji', FAMILIES.repeat(40)],
    ['cut', 'x'],
  ];
  for (const language of ['he-IL', 'en-US']) {
    for (const isDark of [false, true]) {
      const name = (what) => join(panelShots, `${what}-${language}-${isDark ? 'dark' : 'light'}.png`);
      const app = await startWithHistory(profileWith({ language, isDark }), rows,
        "UPDATE history SET subtype = 'cut', count = 62914560, value = replace(hex(zeroblob(1310720)), '00', 'Log line. '), search = replace(hex(zeroblob(1310720)), '00', 'Log line. ') WHERE id = 'cut';");
      try {
        const main = String(await showPanel(app));
        await waitFor(() => app.call('main', `return document.querySelectorAll('[data-entry-id]').length >= 4`), { what: 'the cards' });
        await sleep(500);
        execFileSync('import', ['-window', main, name('cards-top')]);
        await scrollToCard(app, 'blank');
        await sleep(500);
        execFileSync('import', ['-window', main, name('cards-middle')]);
        await scrollToCard(app, 'pointed');
        await sleep(500);
        execFileSync('import', ['-window', main, name('cards-end')]);
      } finally {
        await app.stop();
      }
    }
  }
});
