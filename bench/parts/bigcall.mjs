// Large calls from one page while the panel keeps calling native code: the
// agent's page sends a 400 MB text and a list of 40 Mi members as a page
// whose JSON.stringify was replaced would (both refused before they are
// posted), and a 40 MB call of its own, which is read and answered. Figure:
// the panel's longest wait for a trivial call's answer during each, beside
// its longest wait over the same time with nothing else sent.
import { QUICK, R, f, log, makeProfile, measuring, startApp, stats, until, waitPanel } from '../kit.mjs';

const CASES = [
  ['a 400 MB text (refused)', `'x'.repeat(400 * 1024 * 1024)`, true],
  ['a list of 40 Mi members (refused)', `'{"cmd":"plugin:app|version","args":{"l":[' + '0,'.repeat(40 * 1024 * 1024 - 1) + '0]}}'`, true],
  ['a 40 MB call (answered)', `'x'.repeat(40 * 1024 * 1024)`, false],
];

// The agent's page sends the call; answers how long it took and how it ended.
const send = (make, forged) => forged
  ? `const text = ${make}; const own = JSON.stringify; let sent; JSON.stringify = () => text;
     try { sent = window.__TERVOX_IPC__.invoke('plugin:app|version'); } finally { JSON.stringify = own; }
     const t0 = performance.now(); const end = await sent.then(() => 'answered', (e) => String(e));
     return { ms: performance.now() - t0, end };`
  : `const payload = ${make}; const t0 = performance.now();
     const end = await window.__TERVOX_IPC__.invoke('plugin:app|version', { payload }).then(() => 'answered', (e) => String(e));
     return { ms: performance.now() - t0, end };`;

// The panel's page calls native code every 10 ms; the longest wait so far.
const PING_START = `window.__bigPing = { worst: 0, n: 0, stop: false };
  (async () => { while (!window.__bigPing.stop) { const t0 = performance.now();
    await window.__TERVOX_IPC__.invoke('plugin:app|version');
    window.__bigPing.worst = Math.max(window.__bigPing.worst, performance.now() - t0); window.__bigPing.n++;
    await new Promise((r) => setTimeout(r, 10)); } })(); return true;`;
const PING_STOP = 'window.__bigPing.stop = true; return window.__bigPing;';

async function panelWorstDuring(app, work) {
  await app.ctl.call('main', PING_START);
  await until(() => app.ctl.call('main', 'return window.__bigPing.n > 5'), { timeout: 10000, interval: 20, what: 'the panel pinging' });
  const out = await work();
  const ping = await app.ctl.call('main', PING_STOP);
  return { out, worst: ping.worst };
}

export async function measureBigCalls() {
  measuring('start-up of the program for the large calls');
  const app = await startApp(makeProfile('bigcall'));
  // The agent's page may be silent for longer than a control request waits: that is what it does.
  app.ctl.onStall = null;
  const agent = await app.connect();
  const result = { cases: {} };
  try {
    await waitPanel(app);
    await until(() => app.ctl.call('agent', 'return !!window.__TERVOX_IPC__').catch(() => false), { timeout: 30000, interval: 100, what: 'the agent page' });
    for (const [name, make, forged] of CASES) {
      const worst = [], rest = [], ms = [];
      let end = '';
      for (let i = 0; i < (QUICK ? 2 : 4); i++) {
        measuring(`large calls: ${name}, run ${i + 1}`);
        const quiet = await panelWorstDuring(app, () => new Promise((r) => setTimeout(r, 1500)));
        rest.push(quiet.worst);
        const busy = await panelWorstDuring(app, () => agent.call('agent', send(make, forged)));
        worst.push(busy.worst);
        ms.push(busy.out.ms);
        end = busy.out.end;
      }
      result.cases[name] = { worst: stats(worst), rest: stats(rest), ms: stats(ms), end: end.slice(0, 120) };
    }
  } catch (e) {
    log(`large calls: ${e.message}`);
  } finally {
    agent.close();
    await app.stop();
  }
  return result;
}

export function bigCallRows({ row }) {
  for (const [name] of CASES) {
    const c = R.bigCalls?.cases?.[name];
    row([`panel's longest call wait while another page sends ${name}`, c?.worst.n ?? 0, f(c?.worst.median), f(c?.worst.p95), '']);
    row([`  the same over 1.5 s with nothing sent`, c?.rest.n ?? 0, f(c?.rest.median), f(c?.rest.p95), '']);
  }
}

export function bigCallDetails({ lines }) {
  if (!R.bigCalls?.cases) return;
  lines.push('large calls: how each ended, and the sending page\'s wait for it (median ms)', '');
  for (const [name, c] of Object.entries(R.bigCalls.cases)) lines.push(`    ${name}: ${f(c.ms.median)} ms, ${c.end}`);
  lines.push('');
}
