// The clipboard panel's page in a page process of its own: whatever the
// studio's page does, another program's copy becomes a history row, a panel
// page that keeps being killed keeps being loaded again, and the studio says
// so. The pages still share one local storage.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, makeProfile, waitFor, cpuTicks, pageProcessOf, pageProcesses as pageProcessesOf } from './harness.mjs';
import { clipboardKit, q } from './clipboardKit.mjs';

let app;
let profile;
const kit = clipboardKit('isolation', () => profile);
const { sql, xclip } = kit;

before(async () => {
  profile = makeProfile();
  app = await startApp({ profile });
  await waitFor(() => kit.dbFile(), { what: 'history database', timeout: 20000 });
});
after(async () => {
  kit.end();
  await app?.stop();
});

/** The program's page processes. */
const pageProcesses = () => pageProcessesOf(app);

const spin = (ms) => `const end = performance.now() + ${ms}; while (performance.now() < end) {} return true;`;

const processOf = (label) => pageProcessOf(app, label);

/** A copy by another program; answers its row and how long after the copy the row was there. */
async function copyToRow(text) {
  const t0 = Date.now();
  xclip('UTF8_STRING', text);
  const row = await waitFor(() => sql(`SELECT * FROM history WHERE value = ${q(text)}`)[0], { what: `row for ${text}`, interval: 20 });
  return { row, ms: Date.now() - t0 };
}

const cards = () => app.call('main', `return [...document.querySelectorAll('[data-entry-id]')].map((e) => e.dataset.entryId)`);

test('the panel has a page process of its own, the studio and the agent share one, and all share local storage', async () => {
  assert.equal(pageProcesses().length, 2, 'two page processes');
  const [panel, studio, agent] = [await processOf('main'), await processOf('preference'), await processOf('agent')];
  assert.notEqual(panel, studio, 'the panel runs apart from the studio');
  assert.equal(agent, studio, 'the agent window shares the studio\'s process');

  const value = `shared-${Date.now()}`;
  await app.call('main', `localStorage.setItem('isolation-check', ${JSON.stringify(value)}); return true`);
  // A write reaches the other page process a moment later, never at once.
  const reads = (label, expected) =>
    waitFor(async () => (await app.call(label, `return localStorage.getItem('isolation-check')`)) === expected, {
      what: `${label} reading ${expected}`,
    });
  for (const label of ['preference', 'agent']) await reads(label, value);
  await app.call('agent', `localStorage.setItem('isolation-check', 'from the agent'); return true`);
  await reads('main', 'from the agent');
});

test('a copy made while the studio is busy becomes a row within a second', async (t) => {
  const cases = [
    // The studio's page runs one long task: nothing on its thread answers.
    ['the studio page spinning its main thread', spin(6000), {}],
    // Thousands of calls at once on the shell's main thread, which every
    // page's calls go through: the panel's calls take turns with them.
    [
      'the studio flooding native code with calls',
      `const sent = []; for (let i = 0; i < 20000; i++) sent.push(window.__TERVOX_IPC__.invoke('plugin:event|emit', { event: 'isolation-flood', payload: 'x'.repeat(200) })); await Promise.all(sent); return true;`,
      {},
    ],
  ];
  const studio = await processOf('preference');
  for (const [name, body, options] of cases) {
    await t.test(name, options, async () => {
      const start = cpuTicks(studio);
      let settled = false;
      const busy = app.call('preference', body).finally(() => (settled = true));
      // Copy once the studio's process is well into the work.
      await waitFor(() => cpuTicks(studio) - start >= 20, { what: 'the studio at work', interval: 20 });
      const { ms } = await copyToRow(`while busy: ${name} ${Date.now()}`);
      const stillBusy = !settled;
      await busy;
      assert.ok(ms < 1000, `the row came ${ms} ms after the copy`);
      if (name.includes('spinning')) assert.ok(stillBusy, 'the studio was still busy when the row came');
    });
  }
});

test('a panel page killed four times within a minute is loaded again each time, and the studio says so until it is back', async () => {
  const studio = await processOf('preference');
  let last = (await copyToRow(`before the kills ${Date.now()}`)).row;
  // Every text the notice shows, however briefly.
  await app.call('preference', `
    window.__crashNotices = [];
    new MutationObserver(() => {
      const text = document.querySelector('.page-crash-notice')?.innerText;
      if (text && window.__crashNotices.at(-1) !== text) window.__crashNotices.push(text);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
    return true;`);
  const started = Date.now();
  for (let kill = 1; kill <= 4; kill += 1) {
    await waitFor(async () => (await cards().catch(() => [])).includes(String(last.id)), {
      what: `the panel listing its history before kill ${kill}`,
      timeout: 60000,
    });
    const [panel] = pageProcesses().filter((p) => p !== studio);
    assert.ok(panel, `a panel page process before kill ${kill}`);
    process.kill(panel, 'SIGKILL');
    await waitFor(() => !pageProcesses().includes(panel), { what: `page process ${panel} to end` });
    // Back once it lists the history again; a copy then is recorded.
    await waitFor(async () => (await cards().catch(() => [])).includes(String(last.id)), {
      what: `the panel loaded again after kill ${kill}`,
      timeout: 60000,
    });
    last = (await copyToRow(`after kill ${kill} ${Date.now()}`)).row;
  }
  assert.ok(Date.now() - started < 60000, 'four kills within a minute');
  assert.ok(pageProcesses().includes(studio), 'the studio\'s page process lived through it');

  // The panel is back: the notice is gone.
  await waitFor(() => app.call('preference', `return !document.querySelector('.page-crash-notice')`), { what: 'the notice gone' });
  const notices = await app.call('preference', `return window.__crashNotices`);
  const notice = notices.at(-1) ?? '';
  // The studio's default language is Hebrew.
  assert.match(notice, /חלון לוח ההעתקה נעצר 4 פעמים ברציפות/);
  assert.match(notice, /ההעתקות שייעשו בינתיים נשמרות בצד ויישמרו כשיחזור/);
  assert.equal(app.exited, null, app.stderr);
});
