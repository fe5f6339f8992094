// What every measurement of the bench shares: the command line, the processes
// it starts (every one ended on exit), waiting, statistics, the program's
// start, /proc, the history database, copies made by xclip, and the time
// marks the test program and the bench itself note around a call.
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, existsSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { makeProfile as makeTestProfile, startApp as startProgram } from '../tests/e2e/harness.mjs';

export const QUICK = process.argv.includes('--quick');
// --only=cold,capture,idle,copy,burst,toggle,search,answer,use runs just those parts.
const ONLY = (process.argv.find((a) => a.startsWith('--only=')) || '').slice(7).split(',').filter(Boolean);
export const want = (part) => !ONLY.length || ONLY.includes(part);
export const RUNS = QUICK
  ? { text: 8, mb: 4, image: 3, toggle: 8, searchRounds: 2, cold: 3, idle: 10, settle: 5 }
  : { text: 30, mb: 12, image: 8, toggle: 30, searchRounds: 5, cold: 10, idle: 120, settle: 60 };
export const APP_ID = 'ai.tervox.agent';
export const CARD = '[data-entry-id]';
export const SEARCH = 'input[data-testid="search"], [data-testid="search"] input';
export const LIST = '[data-testid="history-list"]';

export const now = () => performance.timeOrigin + performance.now();
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
export const log = (...a) => console.error('[bench]', ...a);
export const f = (v) => (v === undefined || Number.isNaN(v) ? 'n/a' : v.toFixed(1));
export const loadAverage = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

// ---- processes we start: every one is ended on exit ----
const children = new Set();
export const temps = [];
export function track(child) {
  children.add(child);
  child.on('exit', () => children.delete(child));
  return child;
}
export function run(cmd, args, opts = {}) {
  return track(spawn(cmd, args, { stdio: ['ignore', 'ignore', 'ignore'], ...opts }));
}
function killAll() {
  for (const c of children) {
    try { c.kill('SIGKILL'); } catch { /* gone */ }
  }
  for (const t of temps) {
    try { rmSync(t, { recursive: true, force: true }); } catch { /* kept */ }
  }
}
process.on('exit', killAll);
for (const sig of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.on(sig, () => process.exit(130));

// Figures measured so far, and the one being measured: a program that exits or
// stops answering ends the bench at once, with what it has.
export const R = {};
const state = { measuring: 'start-up', print: () => {} };
export const measuring = (what) => { state.measuring = what; };
export const onEarlyEnd = (print) => { state.print = print; };
export function programLost(why) {
  log(`${why} while measuring ${state.measuring}; the figures measured so far:`);
  try { state.print(R); } catch (e) { log(e.message); }
  process.exit(4);
}
// Nothing may run forever: the whole bench has a hard ceiling.
setTimeout(() => { log(`time limit reached while measuring ${state.measuring}; the figures measured so far:`); state.print(R); process.exit(3); }, (QUICK ? 15 : 45) * 60 * 1000).unref();

// A sanitizer build runs several times slower: TERVOX_BENCH_SLOW=<factor> stretches every wait.
export const SLOW = Math.max(1, Number(process.env.TERVOX_BENCH_SLOW) || 1);

export async function until(fn, { timeout = 10000, interval = 2, what = 'condition' } = {}) {
  const end = now() + timeout * SLOW;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(interval);
  }
}

// ---- statistics ----
export function stats(xs) {
  const v = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!v.length) return { n: 0 };
  const at = (p) => v[Math.min(v.length - 1, Math.ceil(p * v.length) - 1)];
  return { n: v.length, median: at(0.5), p95: at(0.95), min: v[0], max: v[v.length - 1] };
}
// Per stage: the statistics of its times.
export const stageStats = (names, per) => Object.fromEntries(names.map((st) => [st, stats(per[st] ?? [])]));

// ---- per-user folders ----
export function makeProfile(tag) {
  const dirs = makeTestProfile({ prefix: `tervox-bench-${tag}-`, home: true });
  temps.push(dirs.base);
  return dirs;
}

// A frame painted after the current state: the next animation frame, then a task after it.
// The task is a message the window posts to itself: a MessageChannel's goes
// through another process in this engine and came hundreds of ms late at start.
export const AFTER_PAINT = `(() => new Promise((r) => requestAnimationFrame(() => { const k = 'bench-painted:' + Math.random(); const h = (e) => { if (e.data !== k) return; removeEventListener('message', h); r(performance.timeOrigin + performance.now()); }; addEventListener('message', h); postMessage(k, '*'); })))`;

// The program as the end-to-end tests start it; the bench waits for it itself, to time each step.
export async function startApp(profile, env = {}) {
  const t0 = now();
  const program = await startProgram({ profile, env, waitReady: false });
  const { child } = program;
  track(child);
  const lastWords = () => program.stderr.slice(-4000);
  program.exitPromise.then(({ code, signal }) => {
    if (!program.stopping) programLost(`the program exited (${signal ? `signal ${signal}` : `code ${code}`})${program.stderr ? `; its last words: ${program.stderr.slice(-600)}` : ''}`);
  });
  const connect = () => program.connect({ timeoutMs: 20000 * SLOW });
  const ctl = await until(async () => {
    if (child.exitCode !== null) throw new Error(`program exited ${child.exitCode}: ${lastWords()}`);
    try { return await connect(); } catch { return null; }
  }, { timeout: 30000, interval: 5, what: 'control socket' });
  const tSock = now();
  const painted = await until(
    () => ctl.call('preference', `if (document.readyState !== 'complete' || !document.querySelector('#root > *')) return null; return await ${AFTER_PAINT}();`).catch(() => null),
    { timeout: 30000, interval: 10, what: 'studio window painted' },
  );
  // Where the page's part went: navigation start, scripts run, load done.
  const nav = await ctl.call('preference', `const n = performance.getEntriesByType('navigation')[0]; return { origin: performance.timeOrigin, dcl: n ? n.domContentLoadedEventEnd : null, load: n ? n.loadEventEnd : null };`).catch(() => null);
  // Once the page is up, the socket is served by the main loop: no answer for 20 s is a hung program.
  ctl.onStall = () => { if (!program.stopping) programLost(`the program stopped answering its control socket for ${20 * SLOW} s`); };
  const app = { child, ctl, connect, profile, t0, coldMs: painted - t0, shellMs: tSock - t0, pid: child.pid,
    navMs: nav ? nav.origin - t0 : NaN, dclMs: nav?.dcl ? nav.origin + nav.dcl - t0 : NaN, program };
  app.stop = async () => {
    await program.stop();
    ctl.close();
  };
  return app;
}

export async function waitPanel(app) {
  await until(
    () => app.ctl.call('main', `return document.readyState === 'complete' && !!document.querySelector(${JSON.stringify(LIST)})`).catch(() => false),
    { timeout: 30000, interval: 50, what: 'clipboard panel in the main window' },
  );
}

// ---- time marks around calls and events ----
// The test program notes, per call and window, when the page channel had it,
// the dispatcher routed it, its body began and ended and its answer went back,
// and when each event was sent; it hands them over its control socket. The
// first request switches the noting on, so start it just before a measurement.
export async function nativeMarks(app) {
  const marks = (await app.ctl.request({ op: 'marks' }).catch(() => [])) ?? [];
  const calls = new Map(), emitted = [], handed = [], listener = [], steps = [];
  for (const m of marks) {
    if (m.mark === 'emitted') { emitted.push({ event: m.name, window: m.window, at: m.at }); continue; }
    // The event given to one window's page engine on the main thread: after it, the time is the engine's.
    // A step of the start, marked from the spawn when the program is asked to.
    if (m.mark === 'step') { steps.push({ name: m.name, window: m.window, at: m.at }); continue; }
    if (m.mark === 'handed') { handed.push({ event: m.name, window: m.window, at: m.at }); continue; }
    // The clipboard listener's own marks carry the change's X time in place of a call.
    if (m.mark === 'noticed' || m.mark === 'requested') { listener.push({ mark: m.mark, change: m.call, at: m.at }); continue; }
    let c = calls.get(m.call);
    if (!c) calls.set(m.call, (c = { call: m.call }));
    if (m.mark === 'received') { c.key = m.name; c.window = m.window; }
    c[m.mark] ??= m.at;
  }
  return { calls: [...calls.values()].sort((a, b) => a.arrived - b.arrived), emitted, handed, listener, steps };
}

// The page's own side, placed by the bench: each event as it reaches the page
// (before any listener hears it), and each call the page makes with the
// moment its answer is in the page (before the caller goes on).
const PAGE_MARKS = `
const m = (window.__benchMarks ??= { calls: [], events: [] });
if (m.on) return true;
m.on = true;
const t = () => performance.timeOrigin + performance.now();
const deliver = window.__TERVOX_EVENT__;
window.__TERVOX_EVENT__ = (msg) => {
  const p = msg.payload;
  m.events.push({ event: msg.event, seq: p?.seq, time: p?.time, at: t() });
  return deliver?.(msg);
};
window.__tervoxWatchCalls = (cmd, args, answer) => {
  const c = { cmd, query: typeof args?.query === 'string' ? args.query.slice(0, 2000) : undefined, sent: t() };
  m.calls.push(c);
  const done = () => { c.answered = t(); };
  answer.then(done, done);
};
return true;`;
export const watchPage = (app, label) => app.ctl.call(label, PAGE_MARKS);
export async function pageMarks(app, label) {
  const r = await app.ctl.call(label, 'const m = window.__benchMarks; if (!m) return null; const r = { calls: m.calls, events: m.events }; m.calls = []; m.events = []; return r;').catch(() => null);
  return r ?? { calls: [], events: [] };
}
// The first item at or after `t`.
export const firstFrom = (items, t, at = (x) => x.at) => items.find((x) => at(x) >= t);

// ---- /proc: the process and everything it started ----
export function descendants(pid) {
  const parent = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const st = readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(st.slice(st.lastIndexOf(')') + 2).split(' ')[1]);
      parent.set(Number(d), ppid);
    } catch { /* exited */ }
  }
  const out = [pid];
  for (let i = 0; i < out.length; i++) for (const [p, pp] of parent) if (pp === out[i]) out.push(p);
  return out;
}
export const comm = (pid) => { try { return readFileSync(`/proc/${pid}/comm`, 'utf8').trim(); } catch { return '?'; } };
export function cpuTicks(pids) {
  let t = 0;
  for (const pid of pids) {
    try {
      const st = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = st.slice(st.lastIndexOf(')') + 2).split(' ');
      t += Number(fields[11]) + Number(fields[12]); // utime, stime
    } catch { /* exited */ }
  }
  return t;
}

// ---- the history database, read by a long-lived sqlite3 ----
export function findDb(profile) {
  const dir = join(profile.data, APP_ID);
  if (!existsSync(dir)) return null;
  for (const file of readdirSync(dir)) {
    if (!file.endsWith('.db')) continue;
    try {
      const out = execFileSync('sqlite3', ['-readonly', join(dir, file), "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='history'"], { encoding: 'utf8' });
      if (out.trim() === '1') return join(dir, file);
    } catch { /* not ready */ }
  }
  return null;
}
export class Sqlite {
  constructor(db) {
    this.p = run('sqlite3', ['-readonly', '-batch', db], { stdio: ['pipe', 'pipe', 'ignore'] });
    this.buf = '';
    this.waiting = [];
    this.p.stdout.on('data', (d) => {
      this.buf += d;
      let nl;
      while ((nl = this.buf.indexOf('\n')) >= 0) {
        const line = this.buf.slice(0, nl);
        this.buf = this.buf.slice(nl + 1);
        this.waiting.shift()?.(line);
      }
    });
    this.p.stdin.write('.timeout 2000\n');
  }
  query(sqlText) { return new Promise((r) => { this.waiting.push(r); this.p.stdin.write(sqlText.replace(/\s+/g, ' ') + ';\n'); }); }
  close() { this.p.stdin.end(); }
}

// ---- payloads copied by another program (xclip) ----
export class Owners {
  // xclip in the foreground keeps the selection until another owner takes it.
  constructor(env) { this.env = env; this.list = []; }
  copy(file, mime) {
    const t0 = now();
    const p = run('xclip', ['-quiet', '-selection', 'clipboard', '-t', mime, '-i', file], { env: this.env });
    this.list.push(p);
    return t0;
  }
  end() { for (const p of this.list) if (p.exitCode === null) p.kill('SIGTERM'); this.list = []; }
}

// xev reports the window's map and unmap as they happen.
export function xev(xid) {
  const p = run('xev', ['-id', String(xid), '-event', 'structure'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const events = [];
  let buf = '';
  p.stdout.on('data', (d) => {
    const t = now();
    buf += d;
    for (const m of buf.matchAll(/^(MapNotify|UnmapNotify) event/gm)) events.push({ type: m[1], t });
    buf = buf.slice(buf.lastIndexOf('\n') + 1);
  });
  return { p, events };
}
export const mainXid = async (app) => (await app.ctl.request({ op: 'windows' })).find((w) => w.label === 'main')?.xid;
