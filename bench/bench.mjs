// Clipboard manager bench: starts the real program with fresh per-user folders
// on the current (virtual) display, measures copy, panel, search, idle and
// start-up figures, and prints one table. Figures are printed, never asserted.
// Usage: node bench/bench.mjs [--quick]   (bench/run.sh sets up the display)
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, readFileSync, readdirSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { screenshotPng, filler, markdownAnswer } from './payloads.mjs';
import { startFakeService } from '../tests/fake-service/service.mjs';
import { makeProfile as makeTestProfile, markToursSeen, startApp as startProgram, submitLogin } from '../tests/e2e/harness.mjs';

const QUICK = process.argv.includes('--quick');
// --only=cold,capture,idle,copy,toggle,search,answer runs just those parts.
const ONLY = (process.argv.find((a) => a.startsWith('--only=')) || '').slice(7).split(',').filter(Boolean);
const want = (part) => !ONLY.length || ONLY.includes(part);
const RUNS = QUICK
  ? { text: 8, mb: 4, image: 3, toggle: 8, searchRounds: 2, cold: 3, idle: 10 }
  : { text: 30, mb: 12, image: 8, toggle: 30, searchRounds: 5, cold: 10, idle: 60 };
const APP_ID = 'ai.tervox.agent';
const CARD = '[data-entry-id]';
const SEARCH = 'input[data-testid="search"], [data-testid="search"] input';
const LIST = '[data-testid="history-list"]';

const now = () => performance.timeOrigin + performance.now();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const log = (...a) => console.error('[bench]', ...a);

// ---- processes we start: every one is ended on exit ----
const children = new Set();
const temps = [];
function track(child) {
  children.add(child);
  child.on('exit', () => children.delete(child));
  return child;
}
function run(cmd, args, opts = {}) {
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
// Nothing may run forever: the whole bench has a hard ceiling.
setTimeout(() => { log(`time limit reached while measuring ${measuring}; the figures measured so far:`); printTable(R); process.exit(3); }, (QUICK ? 15 : 45) * 60 * 1000).unref();

// Figures measured so far, and the one being measured: a program that exits or
// stops answering ends the bench at once, with what it has.
const R = {};
let measuring = 'start-up';
function programLost(why) {
  log(`${why} while measuring ${measuring}; the figures measured so far:`);
  try { printTable(R); } catch (e) { log(e.message); }
  process.exit(4);
}

// A sanitizer build runs several times slower: TERVOX_BENCH_SLOW=<factor> stretches every wait.
const SLOW = Math.max(1, Number(process.env.TERVOX_BENCH_SLOW) || 1);

async function until(fn, { timeout = 10000, interval = 2, what = 'condition' } = {}) {
  const end = now() + timeout * SLOW;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(interval);
  }
}

// ---- statistics ----
function stats(xs) {
  const v = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!v.length) return { n: 0 };
  const at = (p) => v[Math.min(v.length - 1, Math.ceil(p * v.length) - 1)];
  return { n: v.length, median: at(0.5), p95: at(0.95), min: v[0], max: v[v.length - 1] };
}

// ---- per-user folders ----
function makeProfile(tag) {
  const dirs = makeTestProfile({ prefix: `tervox-bench-${tag}-`, home: true });
  temps.push(dirs.base);
  return dirs;
}

// A frame painted after the current state: the next animation frame, then a task after it.
const AFTER_PAINT = `(() => new Promise((r) => requestAnimationFrame(() => { const c = new MessageChannel(); c.port1.onmessage = () => r(performance.timeOrigin + performance.now()); c.port2.postMessage(0); })))`;

// The program as the end-to-end tests start it; the bench waits for it itself, to time each step.
async function startApp(profile, env = {}) {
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
    navMs: nav ? nav.origin - t0 : NaN, dclMs: nav?.dcl ? nav.origin + nav.dcl - t0 : NaN };
  app.stop = async () => {
    await program.stop();
    ctl.close();
  };
  return app;
}

async function waitPanel(app) {
  await until(
    () => app.ctl.call('main', `return document.readyState === 'complete' && !!document.querySelector(${JSON.stringify(LIST)})`).catch(() => false),
    { timeout: 30000, interval: 50, what: 'clipboard panel in the main window' },
  );
}

// ---- /proc: the process and everything it started ----
function descendants(pid) {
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
const comm = (pid) => { try { return readFileSync(`/proc/${pid}/comm`, 'utf8').trim(); } catch { return '?'; } };
function pssKb(pid) {
  try {
    const m = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
    return m ? Number(m[1]) : 0;
  } catch { return 0; }
}
function cpuTicks(pids) {
  let t = 0;
  for (const pid of pids) {
    try {
      const st = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = st.slice(st.lastIndexOf(')') + 2).split(' ');
      t += Number(f[11]) + Number(f[12]); // utime, stime
    } catch { /* exited */ }
  }
  return t;
}
const CLK_TCK = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;

// ---- the history database, read by a long-lived sqlite3 ----
function findDb(profile) {
  const dir = join(profile.data, APP_ID);
  if (!existsSync(dir)) return null;
  for (const f of readdirSync(dir)) {
    if (!f.endsWith('.db')) continue;
    try {
      const out = execFileSync('sqlite3', ['-readonly', join(dir, f), "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='history'"], { encoding: 'utf8' });
      if (out.trim() === '1') return join(dir, f);
    } catch { /* not ready */ }
  }
  return null;
}
class Sqlite {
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
// copy→row medians the program must stay under.
const COPY_BUDGETS = { text: 15, mb: 100, image: 150 };
// The program's own share of a copy: from the X server's notice to the row committed.
const NOTICE_BUDGETS = { text: 4, mb: 40 };
const KINDS = {
  text: { label: 'short text', mime: 'UTF8_STRING', make: (i, tag) => Buffer.from(`bench ${tag} ${i} ${Math.random().toString(36).slice(2)}`) },
  mb: { label: '1 MB text', mime: 'UTF8_STRING', make: (i, tag) => Buffer.from(`bench ${tag} ${i} ${Math.random()}\n` + filler(1 << 20, i + 7)) },
  image: { label: '3840x2160 image', mime: 'image/png', make: (i) => screenshotPng(i) },
};

class Owners {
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

// ---- the measurements ----

// From the spawn to the first copy that became a row: another program copies
// a tagged text every 20 ms from the spawn on, until the history has a row;
// the earliest tag among the rows written by then is the figure.
async function measureCaptureReady(workDir) {
  const figures = [];
  let made = 0, kept = 0;
  for (let i = 0; i < RUNS.cold; i++) {
    measuring = `spawn to the first copy kept (run ${i + 1} of ${RUNS.cold})`;
    const profile = makeProfile('capture');
    const t0 = now();
    const program = await startProgram({ profile, waitReady: false });
    track(program.child);
    let db = null;
    let n = 0;
    const tags = [];
    try {
      for (;;) {
        if (program.exited) throw new Error(`program exited: ${program.stderr.slice(-600)}`);
        const file = join(workDir, `capture-${i}-${n++}`);
        const tag = Math.round(now() - t0);
        tags.push(tag);
        writeFileSync(file, `capture probe ${tag}`);
        execFileSync('xclip', ['-selection', 'clipboard', '-t', 'UTF8_STRING', '-i', file], { stdio: 'ignore' });
        if (now() - t0 > 120000 * SLOW) throw new Error('no row within 120 s');
        await sleep(Math.max(0, t0 + 20 * n - now()));
        db ??= findDb(profile);
        if (!db) continue;
        const rows = execFileSync('sqlite3', ['-readonly', db, "SELECT count(*) FROM history WHERE value LIKE 'capture probe %'"], { encoding: 'utf8' });
        if (Number(rows.trim()) > 0) break;
      }
      // Copies held while the page loaded are written right after the first.
      await sleep(2000);
      const [first, rows] = execFileSync('sqlite3', ['-readonly', db, "SELECT min(CAST(substr(value, 15) AS INTEGER)), count(*) FROM history WHERE value LIKE 'capture probe %'"], { encoding: 'utf8' }).trim().split('|').map(Number);
      figures.push(first);
      // Of the copies made from the first kept one on, how many became rows.
      made += tags.filter((t) => t >= first).length;
      kept += rows;
    } finally {
      await program.stop();
    }
    await sleep(300);
  }
  return { ...stats(figures), made, kept };
}
async function measureCopies(app, workDir, results) {
  let db = null;
  try { db = await until(() => findDb(app.profile), { timeout: 15000, interval: 100, what: 'history database' }); } catch (e) { log(e.message); }
  if (!db) return results;
  const sq = new Sqlite(db);
  const owners = new Owners(process.env);
  for (const [kind, k] of Object.entries(KINDS)) {
    const rows = [], cards = [], starts = [];
    const n = RUNS[kind];
    for (let i = 0; i < n; i++) {
      measuring = `copy→row and copy→card, ${k.label} (run ${i + 1} of ${n})`;
      const file = join(workDir, `copy-${kind}-${i}`);
      writeFileSync(file, k.make(i, 'app'));
      const before = Number(await sq.query('SELECT count(*) FROM history'));
      await app.ctl.call('main', `
        const b = (window.__bench ??= {});
        b.obs?.disconnect();
        const seen = new Set(document.querySelectorAll(${JSON.stringify(CARD)}));
        b.card = null;
        b.obs = new MutationObserver(() => {
          if (b.card) return;
          for (const el of document.querySelectorAll(${JSON.stringify(CARD)})) if (!seen.has(el)) { b.card = performance.timeOrigin + performance.now(); b.obs.disconnect(); return; }
        });
        b.obs.observe(document.body, { childList: true, subtree: true });
        return true;`);
      const t0 = owners.copy(file, k.mime);
      starts.push(t0);
      let tRow = NaN, tCard = NaN;
      try {
        tRow = await until(async () => (Number(await sq.query('SELECT count(*) FROM history')) > before ? now() : 0), { timeout: 15000, interval: 2, what: `${kind} row` });
        tCard = await until(() => app.ctl.call('main', 'return window.__bench.card'), { timeout: 10000, interval: 20, what: `${kind} card` });
      } catch (e) { log(e.message); }
      rows.push(tRow - t0); cards.push(tCard - t0);
      results[kind] = { row: stats(rows), card: stats(cards) };
      await sleep(kind === 'text' ? 250 : 600);
    }
    results[kind] = { row: stats(rows), card: stats(cards), stages: await stageBreakdown(app, starts) };
    log(`copy ${kind}: row median ${results[kind].row.median?.toFixed(1)} ms, card median ${results[kind].card.median?.toFixed(1)} ms`);
  }
  owners.end();
  sq.close();
  return results;
}

// The stages of each copy, as the test program stamps them (native: the
// listener noticed the change, had read it, sent the event; page: the event
// arrived, the reads were answered, the insert was answered, the card was
// mounted), as milliseconds from the copy's start. A copy is matched to the
// first change noticed after it started.
const STAGES = ['notified', 'ready', 'emitted', 'delivered', 'read', 'committed', 'painted'];
async function stageBreakdown(app, starts) {
  const marks = await app.ctl.call('main', 'return window.__tervoxCaptureStages ? window.__tervoxCaptureStages() : []').catch(() => []);
  if (!marks?.length) return null;
  marks.sort((a, b) => a.notified - b.notified);
  const per = Object.fromEntries(STAGES.map((st) => [st, []]));
  const noticeToRow = [];
  for (const t0 of starts) {
    const m = marks.find((x) => x.notified >= t0 - 1);
    if (!m) continue;
    for (const st of STAGES) if (Number.isFinite(m[st])) per[st].push(m[st] - t0);
    // The program's own share: the X server's delay before its notice is not in it.
    if (Number.isFinite(m.notified) && Number.isFinite(m.committed)) noticeToRow.push(m.committed - m.notified);
  }
  const stages = Object.fromEntries(STAGES.map((st) => [st, stats(per[st])]));
  stages.noticeToRow = stats(noticeToRow);
  // The history insert of each copy: the first one the page sent after the copy started.
  const statements = await app.ctl.call('main', 'return window.__tervoxStatementStamps ? window.__tervoxStatementStamps() : []').catch(() => []);
  const inserts = (statements ?? []).filter((x) => x.query.startsWith('INSERT INTO history')).sort((a, b) => a.sent - b.sent);
  const insert = Object.fromEntries(INSERT_STAGES.map((st) => [st, []]));
  for (const t0 of starts) {
    const m = inserts.find((x) => x.sent >= t0);
    if (!m) continue;
    for (const st of INSERT_STAGES) if (Number.isFinite(m[st]) && m[st] > 0) insert[st].push(m[st] - t0);
  }
  if (inserts.length) stages.insert = Object.fromEntries(INSERT_STAGES.map((st) => [st, stats(insert[st])]));
  return stages;
}
const INSERT_STAGES = ['sent', 'arrived', 'started', 'done', 'answered'];

// The stages of each toggle that shows the panel, as the test program stamps
// them (native: the key press read; page: the shortcut's event heard, the show
// asked for, visible, focused, a frame painted), with xev's map between them,
// as milliseconds from the key's start. A run is matched to the first press
// read after it started.
const TOGGLE_STAGES = ['pressed', 'heard', 'show', 'mapped', 'visible', 'focused', 'painted'];
function toggleBreakdown(marks, starts, maps) {
  if (!marks?.length) return null;
  const per = Object.fromEntries(TOGGLE_STAGES.map((st) => [st, []]));
  starts.forEach((t0, i) => {
    const m = marks.find((x) => (x.pressed ?? x.heard) >= t0 - 1);
    if (!m) return;
    const all = { ...m, mapped: maps[i] };
    for (const st of TOGGLE_STAGES) if (Number.isFinite(all[st])) per[st].push(all[st] - t0);
  });
  return Object.fromEntries(TOGGLE_STAGES.map((st) => [st, stats(per[st])]));
}

function xev(xid) {
  // xev reports the window's map and unmap as they happen.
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

// A key sender started once (bench/keysender.c, built here with cc): each
// press answers the wall clock at which the key went to the X server, so a
// figure from it holds no process start, as a user's key holds none.
async function keySender(work, combo) {
  const bin = join(work, 'keysender');
  execFileSync('cc', ['-O2', '-o', bin, join(import.meta.dirname, 'keysender.c'), '-lX11', '-lXtst']);
  const p = run(bin, [combo], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = [];
  let buf = '';
  p.stdout.on('data', (d) => {
    buf += d;
    for (let i; (i = buf.indexOf('\n')) >= 0; buf = buf.slice(i + 1)) {
      lines.push(buf.slice(0, i));
    }
  });
  const next = () => until(() => lines.length && lines.shift(), { timeout: 5000, what: 'the key sender' });
  if ((await next()) !== 'ready') throw new Error('the key sender did not start');
  return {
    async press() {
      p.stdin.write('\n');
      return Number(await next());
    },
    stop: () => p.kill(),
  };
}

// One way of pressing the shortcut: the time the press counts from, once it is sent.
const XDOTOOL = {
  async press() {
    const t0 = now();
    const k = run('xdotool', ['key', 'alt+v']);
    await new Promise((r) => k.once('exit', r));
    return t0;
  },
};

async function toggleOnce(app, watch, sender, acc) {
  await app.ctl.call('main', `
    const b = (window.__bench ??= {});
    b.shown = null;
    const done = async () => { if (b.shown) return; b.shown = -1; const t = await ${AFTER_PAINT}(); b.shown = t; b.shownCards = document.querySelectorAll(${JSON.stringify(CARD)}).length; };
    b.onShow && (document.removeEventListener('visibilitychange', b.onShow), window.removeEventListener('focus', b.onShow));
    b.onShow = () => { if (document.visibilityState === 'visible') done(); };
    document.addEventListener('visibilitychange', b.onShow);
    window.addEventListener('focus', b.onShow);
    return document.visibilityState;`);
  const mark = watch.events.length;
  const t0 = await sender.press();
  acc.starts.push(t0);
  try {
    const m = await until(() => watch.events.slice(mark).find((e) => e.type === 'MapNotify'), { timeout: 5000, what: 'panel mapped' });
    acc.mapped.push(m.t - t0);
    acc.maps.push(m.t);
    const s = await until(async () => { const v = await app.ctl.call('main', 'return window.__bench.shown'); return v > 0 ? v : 0; }, { timeout: 5000, interval: 10, what: 'panel painted' });
    acc.painted.push(s - t0);
  } catch (e) {
    acc.maps.push(NaN);
    log(e.message);
  }
  await sleep(200);
  const mark2 = watch.events.length;
  await sender.press();
  try { await until(() => watch.events.slice(mark2).find((e) => e.type === 'UnmapNotify'), { timeout: 5000, what: 'panel hidden' }); } catch (e) { log(e.message); }
  await sleep(300);
}

// Each run presses the shortcut twice over (show, then hide): once from the
// key sender, once with a new xdotool, so both figures share the machine's load.
async function measureToggle(app, work) {
  const xid = (await app.ctl.request({ op: 'windows' })).find((w) => w.label === 'main')?.xid;
  if (!xid) return null;
  const watch = xev(xid);
  const sender = await keySender(work, 'alt+v');
  await sleep(300);
  const runs = { sent: { mapped: [], painted: [], starts: [], maps: [] }, xdotool: { mapped: [], painted: [], starts: [], maps: [] } };
  for (let i = 0; i < RUNS.toggle; i++) {
    measuring = `panel toggle (run ${i + 1} of ${RUNS.toggle})`;
    await toggleOnce(app, watch, sender, runs.sent);
    await toggleOnce(app, watch, XDOTOOL, runs.xdotool);
  }
  watch.p.kill();
  sender.stop();
  const marks = await app.ctl.call('main', 'return window.__tervoxToggleStages ? window.__tervoxToggleStages() : []').catch(() => []);
  const figures = (r) => ({ mapped: stats(r.mapped), painted: stats(r.painted), stages: toggleBreakdown(marks, r.starts, r.maps) });
  const r = { ...figures(runs.sent), xdotool: figures(runs.xdotool) };
  log(`toggle: key sent→mapped median ${r.mapped.median?.toFixed(1)} ms, →painted ${r.painted.median?.toFixed(1)} ms; with xdotool ${r.xdotool.mapped.median?.toFixed(1)}, ${r.xdotool.painted.median?.toFixed(1)} ms`);
  return r;
}

// 1000 rows, newest first: after a hundred plain ones, a hundred rows for each
// longer prefix of the query,
// so that every keystroke changes the cards shown; twenty 1 MB texts that
// every search scans to the end; html, links and file lists among them.
const QUERY = 'zqxjkv';
// A statement is limited to 1,000,000 bytes, so the 1 MB texts come from files
// through the sqlite3 shell's readfile().
function historySql(dir) {
  // One statement a line: the sqlite3 shell reads its input line by line.
  const esc = (s) => `'${s.replace(/'/g, "''").replace(/\n/g, ' ')}'`;
  const lines = ['BEGIN;'];
  const base = Date.UTC(2026, 0, 1, 8, 0, 0);
  const pad = (n) => String(n).padStart(2, '0');
  for (let i = 0; i < 1000; i++) {
    const age = 999 - i; // i = 0 is the oldest row
    const d = new Date(base + i * 60000);
    const time = `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())} ${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}:${pad(d.getUTCSeconds())}`;
    // The newest hundred match nothing, so the first keystroke changes the cards too.
    const level = age >= 100 && age < 700 ? 1 + Math.floor((age - 100) / 100) : 0;
    const token = level ? ` ${QUERY.slice(0, level)} ` : ' ';
    let type = 'text', group = 'text', value, search, subtype = null;
    if (age >= 700 && i % 15 === 0) {
      const file = join(dir, `mb-${i}.txt`);
      const text = filler(1 << 20, i);
      writeFileSync(file, text);
      lines.push(`INSERT INTO history (id,type,[group],value,search,count,favorite,createTime) VALUES (${esc('bench' + String(i).padStart(16, '0'))},'text','text',CAST(readfile(${esc(file)}) AS TEXT),CAST(readfile(${esc(file)}) AS TEXT),${text.length},0,${esc(time)});`);
      continue;
    }
    else if (i % 7 === 0) { search = filler(200, i) + token + filler(80, i + 1); type = 'html'; value = `<p>${search}</p>`; }
    else if (i % 11 === 0) { value = search = `https://example.org/${filler(30, i).replace(/\W+/g, '-')}${token.trim()}`; subtype = 'url'; }
    else if (i % 13 === 0) { type = group = 'files'; value = JSON.stringify([`/home/user/${token.trim() || 'brief'}.docx`]); search = token.trim() || 'brief'; }
    else { value = search = filler(120 + (i % 5) * 200, i) + token + filler(60, i + 3); }
    lines.push(`INSERT INTO history (id,type,[group],value,search,count,favorite,createTime,subtype) VALUES (${esc('bench' + String(i).padStart(16, '0'))},${esc(type)},${esc(group)},${esc(value)},${esc(search)},${search.length},0,${esc(time)},${subtype ? esc(subtype) : 'NULL'});`);
  }
  lines.push('COMMIT;');
  return lines.join('\n');
}

// The stages of a keystroke, as the test program stamps them in the page:
// the field's input event, the search text set, the load started, the query
// sent, its rows answered, the list set, the list rendered (committed); then
// the bench's own first and last change of the list and the frame painted.
const SEARCH_STAGES = ['input', 'search', 'load', 'sent', 'answered', 'listed', 'rendered', 'firstMut', 'lastMut', 'lastPaint'];
function keystrokeStages(marks, r) {
  const at = { firstMut: r.firstMut, lastMut: r.lastMut, lastPaint: r.lastPaint };
  let from = -Infinity;
  // Each stage: its first stamp after the stage before it.
  for (const st of SEARCH_STAGES.slice(0, 7)) {
    const m = marks.find((x) => x.stage === st && x.at >= from);
    if (!m) break;
    at[st] = m.at;
    from = m.at;
  }
  return at;
}

async function measureSearch() {
  measuring = 'search keystroke (filling the history)';
  const profile = makeProfile('search');
  let app = await startApp(profile);
  await waitPanel(app);
  const db = await until(() => findDb(profile), { timeout: 15000, interval: 100, what: 'history database' }).catch(() => null);
  await app.stop();
  if (!db) return null;
  const sqlFile = join(profile.base, 'history.sql');
  writeFileSync(sqlFile, historySql(profile.base));
  execFileSync('sh', ['-c', 'sqlite3 -bail "$1" < "$2"', 'sh', db, sqlFile]);
  log(`search history: ${execFileSync('sqlite3', [db, 'SELECT count(*), sum(length(value) > 1000000) FROM history'], { encoding: 'utf8' }).trim()} (rows|1 MB rows)`);
  app = await startApp(profile);
  try {
    await waitPanel(app);
    await until(() => app.ctl.call('main', `return document.querySelectorAll(${JSON.stringify(CARD)}).length`), { timeout: 20000, interval: 50, what: 'cards of the filled history' });
    const xid = (await app.ctl.request({ op: 'windows' })).find((w) => w.label === 'main')?.xid;
    const watch = xev(xid);
    await sleep(200);
    const k = run('xdotool', ['key', 'alt+v']);
    await new Promise((r) => k.once('exit', r));
    await until(() => watch.events.find((e) => e.type === 'MapNotify'), { timeout: 5000, what: 'panel mapped' });
    await sleep(500);
    const per = [], first = [];
    const perKey = QUERY.split('').map(() => []);
    const stageTimes = Object.fromEntries(SEARCH_STAGES.map((st) => [st, []]));
    for (let round = 0; round < RUNS.searchRounds; round++) {
      const focused = await app.ctl.call('main', `const el = document.querySelector(${JSON.stringify(SEARCH)}); if (!el) return false; el.focus(); return document.activeElement === el;`);
      if (!focused) { log('search field not found or not focusable'); break; }
      for (let c = 0; c < QUERY.length; c++) {
        measuring = `search keystroke "${QUERY.slice(0, c + 1)}" (round ${round + 1} of ${RUNS.searchRounds})`;
        await app.ctl.call('main', `
          const b = (window.__bench ??= {});
          b.key = null; b.firstMut = null; b.lastMut = null; b.lastPaint = null;
          b.sobs?.disconnect();
          b.onKey && document.removeEventListener('keydown', b.onKey, true);
          b.onKey = (e) => { if (b.key === null) b.key = performance.timeOrigin + e.timeStamp; };
          document.addEventListener('keydown', b.onKey, true);
          const list = document.querySelector(${JSON.stringify(LIST)});
          b.sobs = new MutationObserver(() => {
            if (b.key === null) return;
            const m = (b.lastMut = performance.timeOrigin + performance.now());
            b.firstMut ??= m;
            ${AFTER_PAINT}().then((t) => { if (b.lastMut === m) b.lastPaint = t; });
          });
          b.sobs.observe(list, { childList: true, subtree: true, characterData: true, attributes: true });
          return true;`);
        await app.ctl.call('main', 'window.__tervoxSearchStages?.(); return true');
        const kp = run('xdotool', ['key', QUERY[c]]);
        await new Promise((r) => kp.once('exit', r));
        try {
          const r = await until(async () => {
            const s = await app.ctl.call('main', 'const b = window.__bench; return {key: b.key, firstMut: b.firstMut, lastMut: b.lastMut, lastPaint: b.lastPaint, now: performance.timeOrigin + performance.now()}');
            return s.key && s.lastPaint && s.now - s.lastMut > 400 ? s : null;
          }, { timeout: 8000, interval: 50, what: `results for "${QUERY.slice(0, c + 1)}"` });
          per.push(r.lastPaint - r.key);
          first.push(r.firstMut - r.key);
          const marks = await app.ctl.call('main', 'return window.__tervoxSearchStages ? window.__tervoxSearchStages() : []').catch(() => []);
          const at = keystrokeStages(marks ?? [], r);
          for (const st of SEARCH_STAGES) if (Number.isFinite(at[st])) stageTimes[st].push(at[st] - r.key);
          perKey[c].push(r.lastPaint - r.key);
        } catch (e) {
          log(e.message, JSON.stringify(await app.ctl.call('main', 'const b = window.__bench; return {key: b.key, lastMut: b.lastMut, lastPaint: b.lastPaint, now: performance.timeOrigin + performance.now(), value: document.querySelector(' + JSON.stringify(SEARCH) + ')?.value, active: document.activeElement?.tagName}').catch(() => null)));
        }
      }
      // Clear the field between rounds; not measured.
      const cl = run('xdotool', ['key', 'ctrl+a', 'BackSpace']);
      await new Promise((r) => cl.once('exit', r));
      await sleep(1500);
    }
    watch.p.kill();
    const r = { keystroke: stats(per), firstChange: stats(first), perKey: perKey.map(stats) };
    if (stageTimes.input.length) r.stages = Object.fromEntries(SEARCH_STAGES.map((st) => [st, stats(stageTimes[st])]));
    log(`search: keystroke median ${r.keystroke.median?.toFixed(1)} ms`);
    return r;
  } finally {
    await app.stop();
  }
}

function memory(pid) {
  const procs = descendants(pid).map((p) => ({ pid: p, name: comm(p), pss: pssKb(p), kinds: pssByKind(p) }));
  return { procs, total: procs.reduce((a, p) => a + p.pss, 0) };
}

// Every process's full smaps, to look at mapping by mapping.
function keepSmaps(pid, dir) {
  mkdirSync(dir, { recursive: true });
  for (const p of descendants(pid)) {
    try { writeFileSync(join(dir, `${p}-${comm(p)}.smaps`), readFileSync(`/proc/${p}/smaps`)); } catch { /* exited */ }
  }
}

// Where a process's PSS lies, by kind of mapping: kB per kind, largest first.
function mappingKind(name, perms) {
  if (name === '[heap]') return 'heap';
  if (name === '[stack]' || name.startsWith('[stack:')) return 'stacks';
  if (name.startsWith('[')) return 'other';
  if (name === '') return perms.includes('x') ? 'anon, executable (JIT)' : 'anon';
  if (/^\/(memfd:|dev\/shm|SYSV|dev\/dri|dev\/nvidia)/.test(name)) return 'shared memory';
  if (/\.so(\.|$)/.test(name)) return 'libraries';
  if (/\.(ttf|otf|ttc|pfb|woff2?)$/i.test(name) || name.includes('/fontconfig/')) return 'fonts';
  if (name.includes('/icons/') || name.endsWith('.cache')) return 'icon and other caches';
  return perms.includes('x') ? 'executables' : 'other files';
}
function pssByKind(pid) {
  const kinds = {};
  try {
    let kind = 'other';
    for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
      const head = line.match(/^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ \S+\s*(.*)$/);
      if (head) { kind = mappingKind(head[2].replace(/ \(deleted\)$/, ''), head[1]); continue; }
      const m = line.match(/^Pss:\s+(\d+) kB/);
      if (m) kinds[kind] = (kinds[kind] ?? 0) + Number(m[1]);
    }
  } catch { /* exited */ }
  return Object.entries(kinds).filter(([, kb]) => kb >= 512).sort((a, b) => b[1] - a[1]);
}

// ---- copy while the studio renders a long AI answer ----
// The studio is sent a Markdown answer of each size by the test service
// (signed in, on its results view); two copies made while the 3 MiB one
// renders must be rows within 1 s. Figures: how long until the answer is
// shown (all of it or its first part), the longest silence of the panel's
// page meanwhile (its longest wait to answer a ping), and the
// peak resident memory of the page process that renders it.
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
async function measureAnswers(workDir) {
  const results = {};
  for (const mib of ANSWER_SIZES) {
    results[mib] = await measureAnswer(workDir, mib).catch((e) => (log(`answer ${mib} MiB: ${e.message}`), null));
    if (!results[mib]) delete results[mib];
  }
  return results;
}
// Each size in a program of its own: a page still busy with the last answer would skew the next.
async function measureAnswer(workDir, mib) {
  measuring = `a ${mib} MiB answer (start-up and sign-in)`;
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
      measuring = `a ${mib} MiB answer`;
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

async function toolOverhead() {
  // hyperfine's figure for the helpers whose start-up sits inside the latencies above.
  const out = {};
  const cmds = { 'xdotool key (no-op key)': 'xdotool key shift' };
  for (const [name, cmd] of Object.entries(cmds)) {
    const json = join(tmpdir(), `hyperfine-${process.pid}-${Object.keys(out).length}.json`);
    try {
      execFileSync('hyperfine', ['--runs', QUICK ? '5' : '20', '--warmup', '2', '-N', '--export-json', json, cmd], { stdio: 'ignore', timeout: 120000 });
      const r = JSON.parse(readFileSync(json, 'utf8')).results[0];
      out[name] = { median: r.median * 1000, p95: stats(r.times.map((t) => t * 1000)).p95, n: r.times.length };
      rmSync(json, { force: true });
    } catch (e) { log(`hyperfine ${name}: ${e.message.split('\n')[0]}`); }
  }
  return out;
}

// ---- table ----
const f = (v) => (v === undefined || Number.isNaN(v) ? 'n/a' : v.toFixed(1));
function printTable(R) {
  const lines = [];
  const row = (cols) => lines.push('| ' + cols.join(' | ') + ' |');
  const budget = (v, limit) => (v === undefined ? 'no data' : v <= limit ? `≤ ${limit} ok` : `≤ ${limit} MISSED`);
  // Other work on the machine moves every figure: the load is printed with them.
  const load = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  lines.push(`Tervox AI Studio clipboard bench (${QUICK ? 'quick' : 'full'} mode, ${new Date().toISOString()}, ${execFileSync('nproc', { encoding: 'utf8' }).trim()} cores, load average at start ${R.load0}, at end ${load})`, '');
  row(['figure', 'runs', 'median ms', 'p95 ms', 'budget']);
  row(['---', '---:', '---:', '---:', '---']);
  for (const [kind, k] of Object.entries(KINDS)) {
    const c = R.copy?.[kind];
    row([`copy→row, ${k.label}`, c?.row.n ?? 0, f(c?.row.median), f(c?.row.p95), budget(c?.row.median, COPY_BUDGETS[kind])]);
    row([`copy→card, ${k.label}`, c?.card.n ?? 0, f(c?.card.median), f(c?.card.p95), '']);
    if (NOTICE_BUDGETS[kind]) {
      const own = c?.stages?.noticeToRow;
      row([`X notice → row committed, ${k.label}`, own?.n ?? 0, f(own?.median), f(own?.p95), budget(own?.median, NOTICE_BUDGETS[kind])]);
    }
  }
  row(['panel toggle: Alt+V sent→mapped', R.toggle?.mapped.n ?? 0, f(R.toggle?.mapped.median), f(R.toggle?.mapped.p95), '']);
  row(['panel toggle: Alt+V sent→list painted', R.toggle?.painted.n ?? 0, f(R.toggle?.painted.median), f(R.toggle?.painted.p95), budget(R.toggle?.painted.median, 50)]);
  row(['  the same from xdotool\'s start: →mapped', R.toggle?.xdotool.mapped.n ?? 0, f(R.toggle?.xdotool.mapped.median), f(R.toggle?.xdotool.mapped.p95), '']);
  row(['  the same from xdotool\'s start: →list painted', R.toggle?.xdotool.painted.n ?? 0, f(R.toggle?.xdotool.painted.median), f(R.toggle?.xdotool.painted.p95), '']);
  row([`search keystroke (1000 rows, 20 × 1 MB)`, R.search?.keystroke.n ?? 0, f(R.search?.keystroke.median), f(R.search?.keystroke.p95), budget(R.search?.keystroke.median, 16)]);
  row(['  keydown→first change of the list', R.search?.firstChange.n ?? 0, f(R.search?.firstChange.median), f(R.search?.firstChange.p95), '']);
  R.search?.perKey.forEach((s, i) => row([`  query "${QUERY.slice(0, i + 1)}"`, s.n, f(s.median), f(s.p95), '']));
  row(['native call round trip (inline command, mean of 20)', R.roundTrip?.n ?? 0, f(R.roundTrip?.median), f(R.roundTrip?.p95), '']);
  row(['cold start→studio painted', R.cold?.n ?? 0, f(R.cold?.median), f(R.cold?.p95), budget(R.cold?.median, 1500)]);
  row(['  spawn→windows made (control socket up)', R.coldShell?.n ?? 0, f(R.coldShell?.median), f(R.coldShell?.p95), '']);
  row(["  spawn→studio page's navigation start", R.coldNav?.n ?? 0, f(R.coldNav?.median), f(R.coldNav?.p95), '']);
  row(['  spawn→studio DOMContentLoaded', R.coldDcl?.n ?? 0, f(R.coldDcl?.median), f(R.coldDcl?.p95), '']);
  row(['spawn→first copy that became a row', R.captureReady?.n ?? 0, f(R.captureReady?.median), f(R.captureReady?.p95), R.captureReady ? `${R.captureReady.kept} of ${R.captureReady.made} copies since kept` : '']);
  lines.push('');
  if (R.idle) {
    const cpuBudget = R.idle.cpu <= 0.5 ? '≤ 0.5 % ok' : '≤ 0.5 % MISSED';
    const memBudget = R.idle.mem.total / 1024 <= 200 ? '≤ 200 MiB ok' : '≤ 200 MiB MISSED';
    lines.push(`idle for ${RUNS.idle} s: CPU ${R.idle.cpu.toFixed(2)} % of one core (${cpuBudget}); memory (PSS) ${(R.idle.mem.total / 1024).toFixed(1)} MiB in ${R.idle.mem.procs.length} processes (${memBudget}):`);
    for (const p of R.idle.mem.procs) {
      lines.push(`    ${String(p.pid).padStart(7)} ${p.name.padEnd(20)} ${(p.pss / 1024).toFixed(1).padStart(8)} MiB`);
      if (p.kinds.length) lines.push(`            ${p.kinds.map(([k, kb]) => `${k} ${(kb / 1024).toFixed(1)}`).join(', ')}`);
    }
    lines.push('');
  }
  if (R.copy && Object.values(R.copy).some((c) => c.stages)) {
    lines.push('where a copy\'s time goes: median ms from the copy\'s start to the end of each stage (test program stamps)', '');
    row(['payload', 'X notice', 'snapshot read', 'event sent', 'event in page', 'reads answered', 'row committed', 'card mounted', 'row seen by sqlite3']);
    row(['---', '---:', '---:', '---:', '---:', '---:', '---:', '---:', '---:']);
    for (const [kind, k] of Object.entries(KINDS)) {
      const c = R.copy[kind];
      if (!c?.stages) continue;
      row([k.label, ...STAGES.map((st) => f(c.stages[st]?.median)), f(c.row.median)]);
    }
    lines.push('');
    if (Object.values(R.copy).some((c) => c.stages?.insert)) {
      lines.push('the history insert of a copy, median ms from the copy\'s start', '');
      row(['payload', 'page sent it', 'reached native code', 'worker began', 'committed', 'answer in page', 'row seen by sqlite3']);
      row(['---', '---:', '---:', '---:', '---:', '---:', '---:']);
      for (const [kind, k] of Object.entries(KINDS)) {
        const c = R.copy[kind];
        if (!c?.stages?.insert) continue;
        row([k.label, ...INSERT_STAGES.map((st) => f(c.stages.insert[st]?.median)), f(c.row.median)]);
      }
      lines.push('');
    }
  }
  if (R.toggle?.stages) {
    lines.push('where a panel toggle\'s time goes: median ms from the key\'s start to the end of each stage (test program stamps; mapped from xev)', '');
    row(['key from', 'key read', 'event in page', 'show asked', 'mapped', 'visible', 'focused', 'frame painted']);
    row(['---', ...TOGGLE_STAGES.map(() => '---:')]);
    row(['key sender (sent)', ...TOGGLE_STAGES.map((st) => f(R.toggle.stages[st]?.median))]);
    if (R.toggle.xdotool.stages) row(["xdotool (its start)", ...TOGGLE_STAGES.map((st) => f(R.toggle.xdotool.stages[st]?.median))]);
    lines.push('');
  }
  if (R.search?.stages) {
    lines.push("where a search keystroke's time goes: median ms from the keydown to the end of each stage (test program stamps)", '');
    const names = ['input event', 'search set', 'load started', 'query sent', 'rows answered', 'list set', 'list rendered', 'first change', 'last change', 'painted'];
    row(names);
    row(names.map(() => '---:'));
    row(SEARCH_STAGES.map((st) => f(R.search.stages[st]?.median)));
    lines.push('');
  }
  if (R.answers) {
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
  if (R.tools && Object.keys(R.tools).length) {
    lines.push('helper start-up inside the figures (hyperfine):');
    for (const [n, t] of Object.entries(R.tools)) lines.push(`    ${n}: median ${f(t.median)} ms, p95 ${f(t.p95)} ms (${t.n} runs)`);
  }
  console.log(lines.join('\n'));
}

// ---- main ----
async function main() {
  R.load0 = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  const work = mkdtempSync(join(tmpdir(), 'tervox-bench-work-'));
  temps.push(work);

  log(`cold start × ${RUNS.cold}`);
  const cold = [], shell = [], navs = [], dcls = [];
  for (let i = 0; i < (want('cold') ? RUNS.cold : 0); i++) {
    measuring = `cold start (run ${i + 1} of ${RUNS.cold})`;
    const app = await startApp(makeProfile('cold'));
    cold.push(app.coldMs);
    shell.push(app.shellMs);
    navs.push(app.navMs);
    dcls.push(app.dclMs);
    R.cold = stats(cold); R.coldShell = stats(shell); R.coldNav = stats(navs); R.coldDcl = stats(dcls);
    await app.stop();
    await sleep(300);
  }

  if (want('capture')) {
    log(`spawn to the first copy kept × ${RUNS.cold}`);
    R.captureReady = await measureCaptureReady(work).catch((e) => (log(`capture: ${e.message}`), null));
  }

  measuring = 'start-up of the program for the copy, idle and toggle figures';
  const app = want('idle') || want('copy') || want('toggle') ? await startApp(makeProfile('main')) : null;
  if (app) try {
    await waitPanel(app);
    if (want('idle')) {
    log(`idle ${RUNS.idle} s`);
    measuring = 'idle CPU and memory';
    await sleep(5000); // let start-up work finish
    const pids = descendants(app.pid);
    const c0 = cpuTicks(pids), t0 = now();
    await sleep(RUNS.idle * 1000);
    const c1 = cpuTicks(pids), secs = (now() - t0) / 1000;
    R.idle = { cpu: ((c1 - c0) / CLK_TCK / secs) * 100, mem: memory(app.pid) };
    if (process.env.TERVOX_BENCH_SMAPS) keepSmaps(app.pid, process.env.TERVOX_BENCH_SMAPS);
    }
    if (want('copy')) {
      log('copy→row and copy→card');
      R.copy = {};
      await measureCopies(app, work, R.copy);
    }
    if (want('toggle')) {
      // One page→native→page round trip of a command answered inline: the
      // floor under every query a copy or a keystroke makes. Timed in batches
      // of 20, since the page's clock is coarse.
      measuring = 'native call round trip';
      const rt = await app.ctl.call('main', `const t = []; for (let b = 0; b < 10; b++) { const s = performance.now(); for (let i = 0; i < 20; i++) await window.__TERVOX_IPC__.invoke('plugin:mor-locale|get_locale', {}); t.push((performance.now() - s) / 20); } return t;`).catch(() => null);
      if (rt) R.roundTrip = stats(rt);
      log('panel toggle');
      R.toggle = await measureToggle(app, work).catch((e) => (log(`toggle: ${e.message}`), null));
    }
  } finally {
    await app.stop();
  }
  if (want('answer')) {
    log('copy while the studio renders long answers');
    R.answers = await measureAnswers(work).catch((e) => (log(`answers: ${e.message}`), null));
  }
  if (want('search')) log('search');
  if (want('search')) R.search = await measureSearch().catch((e) => (log(`search: ${e.message}`), null));
  R.tools = await toolOverhead();
  printTable(R);
  if (process.env.TERVOX_BENCH_JSON) writeFileSync(process.env.TERVOX_BENCH_JSON, JSON.stringify(R, null, 2));
}

// --history-sql [dir] prints the search history's SQL, to replay it with sqlite3 when profiling.
if (process.argv.includes('--history-sql')) {
  const dir = process.argv[process.argv.indexOf('--history-sql') + 1] || tmpdir();
  writeFileSync(1, historySql(dir) + '\n');
  process.exit(0);
}

main().then(
  () => process.exit(0),
  (e) => { log(e.stack || e.message); process.exit(1); },
);
