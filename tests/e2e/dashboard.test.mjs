// The dashboard, the welcome tour after a first sign-in, the support page in
// its frame and the Local Memory page, in the real program against the test
// service.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeProfile, sleep, startApp, waitFor, windowInfo, x } from './harness.mjs';
import { startService, startSignedIn, submitLogin } from './studioKit.mjs';

const USER = { username: 'noa', password: 'noa-Pa55' };

const tourState = (app) =>
  app.call('preference', `
    const root = document.querySelector('.tervox-tour');
    if (!root) return null;
    const tip = root.querySelector('.tervox-tour-tooltip').getBoundingClientRect();
    const dots = [...root.querySelectorAll('.tervox-tour-dot')];
    return {
      step: dots.findIndex((d) => d.classList.contains('active')),
      steps: dots.length,
      floating: root.classList.contains('tervox-tour-floating'),
      title: root.querySelector('.tervox-tour-title')?.textContent ?? '',
      next: root.querySelector('.tervox-tour-next').textContent,
      box: !root.querySelector('.tervox-tour-dont-show').hidden,
      tipCentre: { x: tip.left + tip.width / 2, y: tip.top + tip.height / 2 },
      window: { x: innerWidth / 2, y: innerHeight / 2 },
      dir: root.querySelector('.tervox-tour-tooltip').dir,
    };`);

const completedKey = (app) => app.call('preference', "return localStorage.getItem('tour_welcome_completed')");
const view = (app) => app.call('preference', "return document.querySelector('.preference-layout .content-wrapper')?.dataset.view ?? null");
const go = (app, to) =>
  app.call('preference', `await window.__TERVOX_IPC__.invoke('plugin:event|emit', { event: 'window-view-change', payload: { windowLabel: 'preference', view: ${JSON.stringify(to)} } }); return true`);
const click = (app, selector) =>
  app.call('preference', `const el = document.querySelector(${JSON.stringify(selector)}); if (!el) return false; el.click(); return true;`);

async function freshSignIn(service, profile, before) {
  const app = await startApp({ profile, service });
  if (before) await before(app);
  await submitLogin(app, USER.username, USER.password);
  await waitFor(() => app.call('preference', 'return !document.querySelector(".auth-overlay") && !!document.querySelector(".user-profile-button")'), {
    what: 'signed in',
  });
  return app;
}

async function signOutAndIn(app) {
  await click(app, '.user-profile-button');
  await waitFor(() => app.call('preference', 'return !!document.querySelector(".ant-dropdown-menu")'), { what: 'the user menu open' });
  await app.call('preference', 'document.querySelectorAll(".ant-dropdown-menu-item")[1].click(); return true');
  await waitFor(() => app.call('preference', 'return !!document.querySelector(".auth-overlay")'), { what: 'the login screen back' });
  await submitLogin(app, USER.username, USER.password);
  await waitFor(() => app.call('preference', 'return !document.querySelector(".auth-overlay") && !!document.querySelector(".user-profile-button")'), {
    what: 'signed in again',
  });
}

test('a first sign-in starts the welcome tour once; finished with the box ticked it stays finished after a restart', async () => {
  const service = await startService();
  service.addUser(USER);
  const profile = makeProfile();
  let app = await freshSignIn(service, profile);
  try {
    const first = await waitFor(() => tourState(app), { what: 'the welcome tour' });
    assert.equal(first.step, 0);
    assert.equal(first.steps, 6);
    assert.equal(first.title, '🎉 ברוכים הבאים');
    assert.equal(first.floating, false, 'the welcome box is on the dashboard');
    assert.equal(first.dir, 'rtl');
    assert.equal(first.box, false);

    for (let i = 1; i < 6; i++) {
      await click(app, '.tervox-tour-next');
      await waitFor(async () => (await tourState(app))?.step === i, { what: `step ${i + 1}` });
    }
    const last = await tourState(app);
    assert.equal(last.next, 'סיום');
    assert.equal(last.box, true);
    assert.equal(last.floating, false, 'the prompts card is on the dashboard');
    await click(app, '.tervox-tour-dont-show input');
    await click(app, '.tervox-tour-next');
    await waitFor(async () => (await tourState(app)) === null, { what: 'the tour gone' });
    assert.equal(await completedKey(app), 'true');

    await app.stop();
    app = await startApp({ profile, service });
    await waitFor(() => app.call('preference', 'return !!document.querySelector(".user-profile-button")'), { what: 'signed in after restart' });
    await signOutAndIn(app);
    await sleep(1500); // nothing is to come: allow the time a tour would take to start
    assert.equal(await tourState(app), null, 'no tour once finished');
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('over another page the welcome steps float in the middle; Escape ends the tour and not the window', async () => {
  const service = await startService();
  service.addUser(USER);
  const app = await freshSignIn(service, makeProfile(), async (a) => {
    await waitFor(async () => (await view(a)) === 'home', { what: 'the start-up view' });
    await go(a, 'general');
    await waitFor(async () => (await view(a)) === 'general', { what: 'the general settings page' });
  });
  try {
    const first = await waitFor(() => tourState(app), { what: 'the welcome tour' });
    assert.equal(first.floating, true);
    assert.ok(Math.abs(first.tipCentre.x - first.window.x) <= 2 && Math.abs(first.tipCentre.y - first.window.y) <= 2, JSON.stringify(first));
    await click(app, '.tervox-tour-next');
    const second = await waitFor(async () => ((await tourState(app))?.step === 1 ? tourState(app) : null), { what: 'step 2' });
    assert.equal(second.floating, false, 'the user menu is in the header');

    const xid = await app.xid('preference');
    await app.call('preference', `document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })); return true`);
    await waitFor(async () => (await tourState(app)) === null, { what: 'the tour gone' });
    await sleep(500); // nothing is to come: allow the time the window would take to hide
    assert.equal(windowInfo(xid).mapped, true, 'the studio window stays');
    assert.equal(await completedKey(app), null, 'Escape without the box leaves the tour unfinished');
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('each dashboard card opens its view; the agent card shows the agent window', async () => {
  const app = await startSignedIn();
  try {
    const cards = [
      ['prompts', 'prompts/workspace'],
      ['templates', 'prompts/gallery'],
      ['prompt_tools', 'prompts/tools'],
    ];
    for (const [key, expected] of cards) {
      await click(app, '.preference-sidebar [data-tab="dashboard"]');
      await waitFor(async () => (await view(app)) === 'dashboard', { what: 'the dashboard' });
      assert.ok(await click(app, `#features-card-${key}[data-tour="features-card-${key}"]`));
      await waitFor(async () => (await view(app)) === expected, { what: `${key} → ${expected}` });
    }
    for (const tool of ['general', 'about']) {
      await click(app, '.preference-sidebar [data-tab="dashboard"]');
      await waitFor(async () => (await view(app)) === 'dashboard', { what: 'the dashboard' });
      await click(app, `.home-quick-tools [data-tool="${tool}"]`);
      await waitFor(async () => (await view(app)) === tool, { what: `the ${tool} page` });
    }

    await click(app, '.preference-sidebar [data-tab="dashboard"]');
    await waitFor(async () => (await view(app)) === 'dashboard', { what: 'the dashboard' });
    const agent = await app.xid('agent');
    await click(app, '#features-card-agent');
    await waitFor(() => windowInfo(agent).mapped, { what: 'the agent window shown' });
    await sleep(300); // nothing is to come: allow the time a view change would take
    assert.equal(await view(app), 'dashboard');
  } finally {
    await app.stop();
  }
});

const SUPPORT_PAGE = `<!doctype html><html><head><meta charset="utf-8"><title>Support</title></head><body>
<h1 id="support-page">Support here</h1>
<script>
  (async () => {
    const out = { ownBridge: typeof window.__TERVOX_IPC__ };
    try { out.parentBridge = typeof parent.__TERVOX_IPC__; } catch (e) { out.parentBridge = 'blocked'; }
    try {
      const t = await window.webkit.messageHandlers.tervox.postMessage({ key: 'guess', cmd: 'plugin:event|emit', args: { event: 'from-support' } });
      out.reply = t;
    } catch (e) {
      out.reply = 'refused: ' + (typeof e === 'string' ? e : e && e.message);
    }
    parent.postMessage({ support: out }, '*');
  })();
</script></body></html>`;

test('the support page shows the test service page in a frame that cannot use the command channel', async () => {
  const service = await startService();
  service.addUser({ username: 'reader', password: 'reader-Pa55', token: 'tok-reader' });
  service.setFile('/studio/support.html', SUPPORT_PAGE, 'text/html; charset=utf-8');
  const app = await startSignedIn({ service });
  try {
    await app.call('preference', `window.__support = null; window.addEventListener('message', (e) => { if (e.data && e.data.support) window.__support = e.data.support; }); return true`);
    await click(app, '.support-button');
    await waitFor(async () => (await view(app)) === 'support', { what: 'the support view' });
    await waitFor(() => app.call('preference', "return !!document.querySelector('.support-frame') && !document.querySelector('.support-loading')"), {
      what: 'the support frame loaded',
    });
    const frame = await app.call('preference', `const f = document.querySelector('.support-frame');
      return { src: f.src, sandbox: f.getAttribute('sandbox'), title: f.title,
        crumbs: [...document.querySelectorAll('.page-header nav li')].map((l) => l.innerText.replace('/', '').trim()),
        warm: document.querySelectorAll('iframe[data-support-warm]').length, preload: document.querySelectorAll('link[rel=preload]').length }`);
    assert.equal(frame.src, `${service.url}/studio/support.html`);
    assert.equal(frame.title, 'Support');
    assert.ok(frame.sandbox.includes('allow-scripts'));
    assert.deepEqual(frame.crumbs, ['לוח בקרה', 'סביבת עבודה', 'תמיכה']);
    assert.deepEqual([frame.warm, frame.preload], [1, 1]);

    const out = await waitFor(() => app.call('preference', 'return window.__support'), { what: 'the frame’s report' });
    assert.equal(out.ownBridge, 'undefined');
    assert.equal(out.parentBridge, 'blocked');
    assert.match(String(out.reply), /refused/);

    await click(app, '.preference-sidebar [data-tab="dashboard"]');
    await waitFor(async () => (await view(app)) === 'dashboard', { what: 'the dashboard' });
    assert.deepEqual(await app.call('preference', "return [document.querySelectorAll('iframe').length, document.querySelectorAll('link[rel=preload]').length]"), [0, 0]);
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('a support page that does not answer ends in an error state, and a retry loads it', async () => {
  const service = await startService();
  service.addUser({ username: 'reader', password: 'reader-Pa55', token: 'tok-reader' });
  service.script('/studio/support.html', { hang: true }, { repeat: true });
  const app = await startSignedIn({ service, env: { TERVOX_TEST_SUPPORT_TIMEOUT_MS: '3000' } });
  try {
    await click(app, '.support-button');
    await waitFor(async () => (await view(app)) === 'support', { what: 'the support view' });
    assert.equal(await app.call('preference', "return !!document.querySelector('.support-loading')"), true);
    await waitFor(() => app.call('preference', "return !!document.querySelector('.support-error .support-retry')"), { what: 'the error state' });
    service.script('/studio/support.html', []);
    await click(app, '.support-retry');
    await waitFor(() => app.call('preference', "return !!document.querySelector('.support-frame') && !document.querySelector('.support-loading') && !document.querySelector('.support-error')"), {
      what: 'the support frame loaded after the retry',
    });
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('the Local Memory page filters its samples and adds a trimmed collection', async () => {
  const app = await startSignedIn();
  try {
    await go(app, 'memory/workspace');
    await waitFor(() => app.call('preference', "return !!document.querySelector('[data-page=memory]')"), { what: 'the memory page' });
    const rows = () => app.call('preference', "return [...document.querySelectorAll('.memory-item')].map((r) => Number(r.dataset.item))");
    assert.deepEqual(await rows(), [1, 2, 3, 4, 5]);
    await app.call('preference', `const el = document.querySelector('.memory-search-input');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, 'LEGAL');
      el.dispatchEvent(new Event('input', { bubbles: true })); return true`);
    await waitFor(async () => JSON.stringify(await rows()) === '[1,3]', { what: 'items 1 and 3' });

    await click(app, '.memory-add-collection');
    await waitFor(() => app.call('preference', "return !!document.querySelector('.memory-new-collection input, input.memory-new-collection')"), { what: 'the add form' });
    await app.call('preference', `const el = document.querySelector('.memory-new-collection input') ?? document.querySelector('input.memory-new-collection');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, '  Contracts  ');
      el.dispatchEvent(new Event('input', { bubbles: true })); return true`);
    await click(app, '.memory-add-submit');
    const names = await waitFor(async () => {
      const n = await app.call('preference', "return [...document.querySelectorAll('.memory-collection')].map((c) => c.innerText.replace(/\\s+/g, ' ').trim())");
      return n.length === 5 && n;
    }, { what: 'the new collection' });
    assert.equal(names[4], 'Contracts 0');
  } finally {
    await app.stop();
  }
});

test('a page tour left open ends with its page: Alt+X to the dashboard, or another view', async () => {
  const app = await startSignedIn({ tours: true });
  try {
    await waitFor(() => tourState(app), { what: 'the welcome tour' });
    await click(app, '.tervox-tour-skip');
    await waitFor(async () => (await tourState(app)) === null, { what: 'the welcome tour gone' });
    const leaves = [
      ['Alt+X', () => x('xdotool', ['key', '--clearmodifiers', 'alt+x'])],
      ['another view', () => go(app, 'clipboard')],
    ];
    for (const [how, leave] of leaves) {
      await go(app, 'prompts/workspace');
      await waitFor(() => tourState(app), { what: `the My Prompts tour before ${how}` });
      await leave();
      await waitFor(async () => (await view(app)) !== 'prompts/workspace', { what: `the studio elsewhere after ${how}` });
      await waitFor(async () => (await tourState(app)) === null, { what: `the tour ended by ${how}` });
      assert.equal(await app.call('preference', "return localStorage.getItem('tour_my_prompts_completed')"), null, 'it comes back at the next visit');
    }
  } finally {
    await app.stop();
  }
});

test('the prompt pages start their own tours in Hebrew over an English interface, each step on its page', async () => {
  const service = await startService();
  service.addUser({ username: 'reader', password: 'reader-Pa55', token: 'tok-reader' });
  const profile = makeProfile();
  mkdirSync(join(profile.data, 'ai.tervox.agent'), { recursive: true });
  writeFileSync(join(profile.data, 'ai.tervox.agent', '.store.json'), JSON.stringify({
    globalStore: { appearance: { language: 'en-US' } },
    promptsStore: { prompts: [{ id: '1700000000000', title: 'Lease review', content: 'Review this lease.', isFavorite: false }] },
  }));
  const app = await startSignedIn({ service, profile, tours: true });
  try {
    // The welcome tour comes first; skipping it finishes it.
    await waitFor(() => tourState(app), { what: 'the welcome tour' });
    await click(app, '.tervox-tour-skip');
    await waitFor(async () => (await tourState(app)) === null, { what: 'the welcome tour gone' });
    assert.equal(await completedKey(app), 'true');

    const tours = [
      ['prompts/tools', 4, [false, false, false, false], 'tour_prompt_tools_completed'],
      ['prompts/gallery', 3, [false, false, false], 'tour_gallery_prompts_completed'],
    ];
    for (const [to, steps, floating, key] of tours) {
      await go(app, to);
      const first = await waitFor(() => tourState(app), { what: `the tour of ${to}` });
      assert.equal(first.steps, steps);
      assert.match(first.title, /[\u0590-\u05ff]/, 'a Hebrew title');
      const seen = [first.floating];
      for (let i = 1; i < steps; i++) {
        await click(app, '.tervox-tour-next');
        const s = await waitFor(async () => {
          const t = await tourState(app);
          return t?.step === i && t;
        }, { what: `step ${i + 1} of ${to}` });
        seen.push(s.floating);
      }
      assert.deepEqual(seen, floating, to);
      // The interface keeps the user's language.
      assert.equal(await app.call('preference', "return document.querySelector('.preference-sidebar [data-tab=\"dashboard\"]').innerText.trim()"), 'Dashboard');
      await click(app, '.tervox-tour-next');
      await waitFor(async () => (await tourState(app)) === null, { what: `the tour of ${to} done` });
      assert.equal(await app.call('preference', `return localStorage.getItem(${JSON.stringify(key)})`), 'true');
    }

    // Escape leaves the My Prompts tour unfinished: it comes back at the next visit.
    await go(app, 'prompts/workspace');
    await waitFor(() => tourState(app), { what: 'the My Prompts tour' });
    await app.call('preference', `document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })); return true`);
    await waitFor(async () => (await tourState(app)) === null, { what: 'the My Prompts tour gone' });
    assert.equal(await app.call('preference', "return localStorage.getItem('tour_my_prompts_completed')"), null);
    await go(app, 'dashboard');
    // Two changes sent at once could land as one render: leave the page for real first.
    await waitFor(() => app.call('preference', `return document.querySelector('.preference-layout .content-wrapper')?.dataset.view === 'dashboard'`), {
      what: 'the dashboard shown',
    });
    await go(app, 'prompts/workspace');
    const again = await waitFor(() => tourState(app), { what: 'the My Prompts tour again' });
    // With a prompt on the page every step finds its element, the card's actions and its use button too.
    const seen = [again.floating];
    for (let i = 1; i < 5; i++) {
      await click(app, '.tervox-tour-next');
      const s = await waitFor(async () => {
        const t = await tourState(app);
        return t?.step === i && t;
      }, { what: `My Prompts step ${i + 1}` });
      seen.push(s.floating);
    }
    assert.deepEqual(seen, [false, false, false, false, false]);
    await click(app, '.tervox-tour-next');
    await waitFor(async () => (await tourState(app)) === null, { what: 'the My Prompts tour done' });
    assert.equal(await app.call('preference', "return localStorage.getItem('tour_my_prompts_completed')"), 'true');
  } finally {
    await app.stop();
    await service.stop();
  }
});
