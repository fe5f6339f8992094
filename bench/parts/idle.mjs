// What the program costs while idle: CPU time of the program and every
// process it started over the idle window, and their memory (PSS) by kind
// of mapping.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { R, RUNS, comm, cpuTicks, descendants, log, measuring, now, run, sleep } from '../kit.mjs';

const CLK_TCK = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;

// PSS, and the private pages alone (USS): another program mapping the same
// libraries moves the first, never the second.
function rollupKb(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const kb = (field) => Number(text.match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'))?.[1] ?? 0);
    return { pss: kb('Pss'), uss: kb('Private_Clean') + kb('Private_Dirty') };
  } catch { return { pss: 0, uss: 0 }; }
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

export function memory(pid) {
  const procs = descendants(pid).map((p) => ({ pid: p, name: comm(p), ...rollupKb(p), kinds: pssByKind(p) }));
  return { procs, total: procs.reduce((a, p) => a + p.pss, 0), uss: procs.reduce((a, p) => a + p.uss, 0) };
}

// Every process's full smaps, to look at mapping by mapping.
function keepSmaps(pid, dir) {
  mkdirSync(dir, { recursive: true });
  for (const p of descendants(pid)) {
    try { writeFileSync(join(dir, `${p}-${comm(p)}.smaps`), readFileSync(`/proc/${p}/smaps`)); } catch { /* exited */ }
  }
}

// Wake-ups: the context switches, voluntary and not, of every thread of a
// process (a thread's own count is only in its task's status), by thread name.
function wakeupsByThread(pid) {
  const by = {};
  let dirs = [];
  try { dirs = readdirSync(`/proc/${pid}/task`); } catch { return by; }
  for (const tid of dirs) {
    try {
      const text = readFileSync(`/proc/${pid}/task/${tid}/status`, 'utf8');
      const n = (field) => Number(text.match(new RegExp(`^${field}:\\s+(\\d+)`, 'm'))?.[1] ?? 0);
      const name = text.match(/^Name:\s+(.*)$/m)?.[1] ?? '?';
      by[`${tid}\t${name}`] = n('voluntary_ctxt_switches') + n('nonvoluntary_ctxt_switches');
    } catch { /* exited */ }
  }
  return by;
}

// Context switches of a process over `seconds`, counted by perf: unlike the
// task list it also counts the threads that start and end inside the window
// (the engine's collector helpers). Null where perf cannot count.
function perfSwitches(pid, seconds) {
  return new Promise((resolve) => {
    let err = '';
    let child;
    try {
      child = run('perf', ['stat', '-x', ',', '-e', 'context-switches', '-p', String(pid), '--', 'sleep', String(seconds)], { stdio: ['ignore', 'ignore', 'pipe'] });
    } catch { resolve(null); return; }
    child.stderr.on('data', (d) => { err += d; });
    child.on('error', () => resolve(null));
    child.on('exit', () => {
      const n = Number(err.split('\n').find((l) => l.includes('context-switches'))?.split(',')[0]);
      resolve(Number.isFinite(n) ? n : null);
    });
  });
}

// CPU and wake-ups of a process tree over a window at rest: per process, with
// the threads that woke, most first. The threads' own counts miss a thread
// that ended inside the window; perf's count, where it runs, does not.
export async function restWindow(rootPid, seconds) {
  const pids = descendants(rootPid);
  const counted = Promise.all(pids.map((p) => perfSwitches(p, seconds)));
  const before = pids.map((p) => ({ ticks: cpuTicks([p]), threads: wakeupsByThread(p) })), t0 = now();
  await sleep(seconds * 1000);
  const secs = (now() - t0) / 1000;
  const byPerf = await counted;
  const pct = (ticks) => (ticks / CLK_TCK / secs) * 100;
  const procs = pids.map((p, i) => {
    const after = wakeupsByThread(p);
    const threads = Object.entries(after)
      .map(([key, n]) => ({ name: key.split('\t')[1], n: n - (before[i].threads[key] ?? 0) }))
      .filter((t) => t.n > 0);
    const byName = {};
    for (const t of threads) byName[t.name] = (byName[t.name] ?? 0) + t.n;
    const seen = threads.reduce((a, t) => a + t.n, 0);
    const wakeups = Math.max(seen, byPerf[i] ?? 0);
    return { pid: p, name: comm(p), cpu: pct(cpuTicks([p]) - before[i].ticks), wakeups, perSec: wakeups / secs,
      ended: wakeups - seen, threads: Object.entries(byName).sort((a, b) => b[1] - a[1]) };
  });
  const wakeups = procs.reduce((a, p) => a + p.wakeups, 0);
  const counter = byPerf.some((n) => n !== null) ? 'perf' : 'the threads\' own counts';
  return { secs, procs, cpu: procs.reduce((a, p) => a + p.cpu, 0), wakeups, perSec: wakeups / secs, tick: pct(1), counter };
}

export async function measureIdle(app) {
  log(`idle ${RUNS.idle} s after ${RUNS.settle} s at rest`);
  measuring('idle CPU, wake-ups and memory');
  await sleep(RUNS.settle * 1000); // start-up's late work (collections, the heap trim) is over by then
  const rest = await restWindow(app.pid, RUNS.idle);
  R.idle = { ...rest, cpuBy: rest.procs, mem: memory(app.pid) };
  if (process.env.TERVOX_BENCH_SMAPS) keepSmaps(app.pid, process.env.TERVOX_BENCH_SMAPS);
}

// At rest nothing of ours may wake: what is left is the engine's own.
export const CPU_BUDGET_PCT = 0.05;
export const WAKEUP_BUDGET_PER_S = 0.5;
// Our own share of memory, above the engine alone in the same run.
export const OWN_PSS_BUDGET_MIB = 100;

const mib = (kb) => (kb / 1024).toFixed(1);
const within = (v, limit, unit) => (v <= limit ? `≤ ${limit}${unit} ok` : `≤ ${limit}${unit} MISSED`);

export function idleRows({ row }) {
  const i = R.idle;
  row([`idle CPU, % of one core over ${RUNS.idle} s after ${RUNS.settle} s`, i ? 1 : 0, i ? i.cpu.toFixed(3) : 'n/a', '', i ? within(i.cpu, CPU_BUDGET_PCT, ' %') : 'no data']);
  row([`idle wake-ups per second over ${RUNS.idle} s`, i ? 1 : 0, i ? i.perSec.toFixed(2) : 'n/a', '', i ? within(i.perSec, WAKEUP_BUDGET_PER_S, '/s') : 'no data']);
  row(['idle memory, PSS MiB (USS beside)', i ? 1 : 0, i ? mib(i.mem.total) : 'n/a', '', i ? `USS ${mib(i.mem.uss)}` : '']);
}

// One process tree at rest: each process's memory, CPU and wake-ups, and the
// threads that woke.
export function restLines(lines, mem, rest) {
  for (const p of mem.procs) {
    const r = rest?.procs.find((c) => c.pid === p.pid);
    const at = r ? `, CPU ${r.cpu.toFixed(3)} %, ${r.wakeups} wake-ups (${r.perSec.toFixed(2)}/s)` : '';
    lines.push(`    ${String(p.pid).padStart(7)} ${p.name.padEnd(20)} ${mib(p.pss).padStart(8)} MiB (USS ${mib(p.uss)})${at}`);
    if (p.kinds.length) lines.push(`            ${p.kinds.map(([k, kb]) => `${k} ${mib(kb)}`).join(', ')}`);
    const woken = r ? [...r.threads.slice(0, 8).map(([name, n]) => `${name} ${n}`), ...(r.ended > 0 ? [`threads ended in the window ${r.ended}`] : [])] : [];
    if (woken.length) lines.push(`            woken: ${woken.join(', ')}`);
  }
}

export function idleDetails({ lines }) {
  const i = R.idle;
  if (!i) return;
  lines.push(`idle for ${RUNS.idle} s after ${RUNS.settle} s at rest: CPU ${i.cpu.toFixed(3)} % of one core (${within(i.cpu, CPU_BUDGET_PCT, ' %')}; one clock tick is ${i.tick.toFixed(3)} %), ${i.wakeups} wake-ups (counted by ${i.counter}), ${i.perSec.toFixed(2)}/s (${within(i.perSec, WAKEUP_BUDGET_PER_S, '/s')}); memory (PSS) ${mib(i.mem.total)} MiB in ${i.mem.procs.length} processes; their private pages alone (USS) ${mib(i.mem.uss)} MiB:`);
  restLines(lines, i.mem, i);
  lines.push('');
}
