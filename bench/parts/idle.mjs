// What the program costs while idle: CPU time of the program and every
// process it started over the idle window, and their memory (PSS) by kind
// of mapping.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { R, RUNS, comm, cpuTicks, descendants, log, measuring, now, sleep } from '../kit.mjs';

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

export async function measureIdle(app) {
  log(`idle ${RUNS.idle} s`);
  measuring('idle CPU and memory');
  await sleep(5000); // let start-up work finish
  const pids = descendants(app.pid);
  const each0 = pids.map((p) => cpuTicks([p])), t0 = now();
  await sleep(RUNS.idle * 1000);
  const each1 = pids.map((p) => cpuTicks([p])), secs = (now() - t0) / 1000;
  const pct = (ticks) => (ticks / CLK_TCK / secs) * 100;
  // Each process's share: which one wakes at idle.
  const cpuBy = pids.map((p, i) => ({ pid: p, name: comm(p), cpu: pct(each1[i] - each0[i]) }));
  R.idle = { cpu: cpuBy.reduce((a, p) => a + p.cpu, 0), cpuBy, tick: pct(1), mem: memory(app.pid) };
  if (process.env.TERVOX_BENCH_SMAPS) keepSmaps(app.pid, process.env.TERVOX_BENCH_SMAPS);
}

const CPU_BUDGET_PCT = 0.3;
const PSS_BUDGET_MIB = 200;

export function idleRows({ row }) {
  const i = R.idle;
  const verdict = (v, limit, unit) => (i ? (v <= limit ? `≤ ${limit} ${unit} ok` : `≤ ${limit} ${unit} MISSED`) : 'no data');
  row([`idle CPU, % of one core over ${RUNS.idle} s`, i ? 1 : 0, i ? i.cpu.toFixed(2) : 'n/a', '', verdict(i?.cpu, CPU_BUDGET_PCT, '%')]);
  row(['idle memory, PSS MiB (USS beside)', i ? 1 : 0, i ? (i.mem.total / 1024).toFixed(1) : 'n/a', '', i ? `${verdict(i.mem.total / 1024, PSS_BUDGET_MIB, 'MiB')}; USS ${(i.mem.uss / 1024).toFixed(1)}` : '']);
}

export function idleDetails({ lines }) {
  if (!R.idle) return;
  const cpuBudget = R.idle.cpu <= CPU_BUDGET_PCT ? `≤ ${CPU_BUDGET_PCT} % ok` : `≤ ${CPU_BUDGET_PCT} % MISSED`;
  const memBudget = R.idle.mem.total / 1024 <= PSS_BUDGET_MIB ? `≤ ${PSS_BUDGET_MIB} MiB ok` : `≤ ${PSS_BUDGET_MIB} MiB MISSED`;
  lines.push(`idle for ${RUNS.idle} s: CPU ${R.idle.cpu.toFixed(2)} % of one core (${cpuBudget}; one clock tick is ${R.idle.tick.toFixed(2)} %); memory (PSS) ${(R.idle.mem.total / 1024).toFixed(1)} MiB in ${R.idle.mem.procs.length} processes (${memBudget}); their private pages alone (USS) ${(R.idle.mem.uss / 1024).toFixed(1)} MiB:`);
  for (const p of R.idle.mem.procs) {
    const cpu = R.idle.cpuBy?.find((c) => c.pid === p.pid)?.cpu;
    lines.push(`    ${String(p.pid).padStart(7)} ${p.name.padEnd(20)} ${(p.pss / 1024).toFixed(1).padStart(8)} MiB (USS ${(p.uss / 1024).toFixed(1)})${cpu === undefined ? '' : `, CPU ${cpu.toFixed(2)} %`}`);
    if (p.kinds.length) lines.push(`            ${p.kinds.map(([k, kb]) => `${k} ${(kb / 1024).toFixed(1)}`).join(', ')}`);
  }
  lines.push('');
}
