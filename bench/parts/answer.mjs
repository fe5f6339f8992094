// Copy while the studio renders a long AI answer: the studio is sent a
// Markdown answer of each size by the test service (signed in, on its
// results view); two copies made while the 3 MiB one renders must be rows
// within 1 s. Figures: how long until the answer is shown (all of it or its
// first part), the longest silence of the panel's page meanwhile (its
// longest wait to answer a ping), and the peak resident memory of the page
// process that renders it.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { markdownAnswer } from '../payloads.mjs';
import { startFakeService } from '../../tests/fake-service/service.mjs';
import { markToursSeen, submitLogin } from '../../tests/e2e/studioKit.mjs';
import {
  AFTER_PAINT, Owners, QUICK, R, Sqlite, comm, cpuTicks, descendants, f, findDb, log, makeProfile, measuring, now,
  sleep, startApp, until, waitPanel,
} from '../kit.mjs';

const ANSWER_SIZES = [1, 3, 10];
const ANSWER_LIMIT_MS = QUICK ? 60000 : 120000;
function vmRssKb(pid) {
  try { return Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+) kB/m)?.[1] ?? 0); } catch { return 0; }
}
// The page process of a window: the one whose CPU time grows while that page spins.
async function pageProcessOf(app, label) {
  const pids = descendants(app.pid).filter((p) => comm(p).startsWith('WebKitWebProces'));
  const before = pids.map((p) => cpuTicks([p]));
  await app.ctl.call(label, 'const end = performance.now() + 500; while (performance.now() < end) {} return true;');
  const grew = pids.map((p, i) => cpuTicks([p]) - before[i]);
  return pids[grew.indexOf(Math.max(...grew))];
}
// A copy made once the answer was shown was not made during the render.
const c0ShownBefore = (c0, tShown) => Number.isFinite(tShown) && tShown <= c0;
export async function measureAnswers(workDir) {
  const results = {};
  for (const mib of ANSWER_SIZES) {
    results[mib] = await measureAnswer(workDir, mib).catch((e) => (log(`answer ${mib} MiB: ${e.message}`), null));
    if (!results[mib]) delete results[mib];
  }
  return results;
}
// Each size in a program of its own: a page still busy with the last answer would skew the next.
async function measureAnswer(workDir, mib) {
  measuring(`a ${mib} MiB answer (start-up and sign-in)`);
  const service = await startFakeService();
  service.addUser({ username: 'bench', password: 'bench-Pa55', token: 'tok-bench' });
  const app = await startApp(makeProfile('answer'), { TERVOX_TEST_SERVICE_URL: service.url, TERVOX_TEST_AI_TIMEOUT_MS: String(ANSWER_LIMIT_MS * 2) });
  // The studio's page may be silent for longer than a control request waits: that is what is measured.
  app.ctl.onStall = null;
  // The panel's page answers on a connection of its own: one connection's requests wait for each other.
  const panel = await app.connect();
  let result = null;
  let db = null, sq = null;
  const owners = new Owners(process.env);
  try {
    await waitPanel(app);
    await markToursSeen(app.ctl);
    await submitLogin(app.ctl, 'bench', 'bench-Pa55');
    await until(() => app.ctl.call('preference', 'return !document.querySelector(".auth-overlay") && !!document.querySelector(".user-profile-button")'), { timeout: 20000, interval: 50, what: 'signed in' });
    await until(() => app.ctl.call('agent', 'return !!window.__TERVOX_TEST__?.authStore?.isAuthenticated'), { timeout: 20000, interval: 50, what: 'the agent window signed in' });
    db = await until(() => findDb(app.profile), { timeout: 15000, interval: 100, what: 'history database' });
    sq = new Sqlite(db);
    const studio = await pageProcessOf(app, 'preference');
    {
      measuring(`a ${mib} MiB answer`);
      service.script('/webhook/v2', { body: markdownAnswer(mib << 20, mib) }, { agentType: 'summarize' });
      // The results view, with the last answer's spinner or text.
      await app.ctl.call('preference', `await window.__TERVOX_IPC__.invoke('plugin:event|emit', { event: 'window-view-change', payload: { windowLabel: 'preference', view: 'agents/workspace' } }); return true`);
      await until(() => app.ctl.call('preference', 'return !!document.querySelector(".workspace-page")'), { timeout: 10000, interval: 20, what: 'results view' });
      // The panel's silence: the longest wait for its page to answer a ping, sent every 20 ms.
      // (A timer in the hidden panel page would measure WebKit's throttling of hidden pages' timers.)
      // The same pings for 3 s before the request: the floor a loaded machine sets.
      let restGap = 0;
      for (const end = now() + 3000; now() < end;) {
        const s0 = now();
        await panel.call('main', 'return 1').catch(() => {});
        restGap = Math.max(restGap, now() - s0);
        await sleep(20);
      }
      let pinging = true, gap = 0;
      const pings = (async () => {
        while (pinging) {
          const s0 = now();
          await panel.call('main', 'return 1').catch(() => {});
          gap = Math.max(gap, now() - s0);
          await sleep(20);
        }
      })();
      const marker = `answer ${mib} ${Date.now()}`;
      await app.ctl.call('preference', `document.querySelector('.workspace-page')?.setAttribute('data-bench', ${JSON.stringify(marker)}); return true`);
      let peak = vmRssKb(studio);
      const sampler = setInterval(() => { peak = Math.max(peak, vmRssKb(studio)); }, 50);
      const t0 = now();
      // From the agent window, as a run there does; not awaited: the answer travels by events.
      await app.ctl.call('agent', `void window.__TERVOX_TEST__.ai.sendAgentRequest('summarize', 'bench text ' + ${JSON.stringify(marker)}); return true`);
      const copies = [];
      if (mib === 3) {
        for (const at of [500, 1500]) {
          const wait = t0 + at - now();
          if (wait > 0) await sleep(wait);
          const file = join(workDir, `answer-copy-${at}`);
          const text = `bench copy during render ${at} ${Math.random()}`;
          writeFileSync(file, text);
          const c0 = owners.copy(file, 'UTF8_STRING');
          // Watched from the copy on, while the studio still renders.
          const row = until(async () => (Number(await sq.query(`SELECT count(*) FROM history WHERE value = '${text}'`)) > 0 ? now() : 0),
            { timeout: ANSWER_LIMIT_MS, interval: 2, what: 'copy row' }).then((t) => t - c0).catch(() => NaN);
          copies.push({ at, row, c0 });
        }
      }
      // Shown: the answer's first heading is on the page and a frame was painted after it.
      const tShown = await until(
        () => app.ctl.call('preference', `const m = document.querySelector('.workspace-page .markdown.result-content'); if (!m || !m.querySelector('h1')?.textContent.includes(${JSON.stringify(`Answer ${mib} MiB`)})) return null; return await ${AFTER_PAINT}();`).catch(() => null),
        { timeout: ANSWER_LIMIT_MS, interval: 50, what: `the ${mib} MiB answer shown` },
      ).catch((e) => (log(e.message), NaN));
      clearInterval(sampler);
      peak = Math.max(peak, vmRssKb(studio));
      const rows = [];
      for (const c of copies) rows.push({ at: c.at, ms: await c.row, rendering: !(c0ShownBefore(c.c0, tShown)) });
      pinging = false;
      await pings;
      result = { shownMs: tShown - t0, gapMs: gap, restGapMs: restGap, peakMb: peak / 1024, rows };
      log(`answer ${mib} MiB: shown after ${f(tShown - t0)} ms, panel silent at most ${f(gap)} ms (${f(restGap)} ms at rest), page process peak ${(peak / 1024).toFixed(0)} MB${rows.length ? `, copies→rows ${rows.map((r) => f(r.ms)).join(', ')} ms` : ''}`);
    }
  } finally {
    owners.end();
    sq?.close();
    panel.close();
    await app.stop();
    await service.stop();
  }
  return result;
}

export function answerDetails({ lines, row }) {
  if (!R.answers) return;
  lines.push('copy while the studio renders a long answer (test service, results view; shown = its first heading painted)', '');
  row(['answer', 'shown after ms', 'panel page longest silence ms (at rest before)', 'studio page process peak RSS MB', 'copies→rows ms (made at +0.5 s, +1.5 s)', 'budget']);
  row(['---', '---:', '---:', '---:', '---', '---']);
  for (const [mib, a] of Object.entries(R.answers)) {
    const copies = a.rows.length ? a.rows.map((r) => `${f(r.ms)}${r.rendering ? '' : ' (after the render)'}`).join(', ') : '';
    const ok = [a.shownMs <= 2000 || mib === '3' ? '' : 'shown ≤ 2000 MISSED', a.gapMs < 200 ? '' : 'silence < 200 MISSED',
      mib === '10' && a.peakMb > 1024 ? 'peak ≤ 1 GB MISSED' : '', a.rows.some((r) => !(r.ms <= 1000)) ? 'rows ≤ 1000 MISSED' : ''].filter(Boolean);
    row([`${mib} MiB Markdown`, Number.isFinite(a.shownMs) ? f(a.shownMs) : `not within ${ANSWER_LIMIT_MS / 1000} s`, `${f(a.gapMs)} (${f(a.restGapMs)})`, a.peakMb.toFixed(0), copies, ok.length ? ok.join('; ') : 'ok']);
  }
  lines.push('');
}
