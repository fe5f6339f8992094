// The engine's own floor (bench/engine-floor.c, built here with cc): one small
// page shown and one kept loaded in a process of its own, set up as the
// program sets up its pages. Its start, call, event and idle memory are read
// beside the program's, to tell what the engine takes by itself.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { R, RUNS, f, measuring, now, sleep, stats, temps, track, until } from '../kit.mjs';
import { memory, restLines, restWindow } from './idle.mjs';

function build(work) {
  const bin = join(work, 'engine-floor');
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim().split(/\s+/);
  execFileSync('cc', ['-O2', '-o', bin, join(import.meta.dirname, '..', 'engine-floor.c'), ...flags]);
  return bin;
}

async function startFloor(bin) {
  const dir = mkdtempSync(join(tmpdir(), 'tervox-bench-floor-'));
  temps.push(dir);
  const t0 = now();
  const child = spawn(bin, [dir], { stdio: ['ignore', 'pipe', 'ignore'], env: { ...process.env, HOME: dir, XDG_CACHE_HOME: join(dir, 'cache'), XDG_DATA_HOME: join(dir, 'data') } });
  track(child);
  const seen = {};
  let out = '';
  child.stdout.on('data', (d) => {
    out += d;
    for (let nl = out.indexOf('\n'); nl >= 0; nl = out.indexOf('\n')) {
      const [key, value] = out.slice(0, nl).split(' ');
      seen[key] = value === undefined ? now() : Number(value);
      out = out.slice(nl + 1);
    }
  });
  await until(() => seen.event !== undefined && seen.ready !== undefined, { timeout: 30000, interval: 10, what: 'the engine floor to finish' });
  const stop = async () => { child.kill('SIGTERM'); await new Promise((r) => (child.exitCode !== null ? r() : child.once('exit', r))); };
  return { child, seen, t0, stop };
}

export async function measureFloor(work) {
  measuring('the engine floor');
  const bin = build(work);
  const painted = [], navs = [], calls = [], events = [], stages = { display: [], load: [], origin: [], dcl: [], painted: [] };
  for (let i = 0; i < RUNS.cold; i++) {
    const run = await startFloor(bin);
    painted.push(run.seen.painted - run.t0);
    for (const [name, times] of Object.entries(stages)) times.push(run.seen[name] - run.t0);
    navs.push(run.seen.origin - run.t0);
    calls.push(run.seen.call);
    events.push(run.seen.event);
    if (i === RUNS.cold - 1) {
      // At rest as the program is measured: the same settling, the same window.
      measuring('the engine floor at rest');
      await sleep(RUNS.settle * 1000);
      R.floorRest = await restWindow(run.child.pid, RUNS.idle);
      R.floorMem = memory(run.child.pid);
    }
    await run.stop();
    await sleep(300);
  }
  R.floor = { painted: stats(painted), nav: stats(navs), call: stats(calls), event: stats(events),
    stages: Object.fromEntries(Object.entries(stages).map(([name, times]) => [name, stats(times)])) };
}

export function floorRows({ row }) {
  const fl = R.floor;
  row(['engine alone: spawn→small page painted', fl?.painted.n ?? 0, f(fl?.painted.median), f(fl?.painted.p95), '']);
  row(["  spawn→its navigation start", fl?.nav.n ?? 0, f(fl?.nav.median), f(fl?.nav.p95), '']);
  row(['engine alone: page→native→page call (mean of 20)', fl?.call.n ?? 0, f(fl?.call.median), f(fl?.call.p95), '']);
  row(["engine alone: native event→page's call received (median of 40)", fl?.event.n ?? 0, f(fl?.event.median), f(fl?.event.p95), '']);
  const m = R.floorMem;
  row(['engine alone: idle memory, PSS MiB (USS beside)', m ? 1 : 0, m ? (m.total / 1024).toFixed(1) : 'n/a', '', m ? `USS ${(m.uss / 1024).toFixed(1)}` : '']);
  const r = R.floorRest;
  row([`engine alone: idle CPU % / wake-ups per second over ${RUNS.idle} s`, r ? 1 : 0, r ? `${r.cpu.toFixed(3)} / ${r.perSec.toFixed(2)}` : 'n/a', '', '']);
}

export function floorDetails({ lines }) {
  const m = R.floorMem, r = R.floorRest;
  if (!m) return;
  lines.push(`the engine alone at rest (${RUNS.idle} s after ${RUNS.settle} s): PSS ${(m.total / 1024).toFixed(1)} MiB in ${m.procs.length} processes, USS ${(m.uss / 1024).toFixed(1)} MiB${r ? `; CPU ${r.cpu.toFixed(3)} %, ${r.wakeups} wake-ups counted by ${r.counter} (${r.perSec.toFixed(2)}/s)` : ''}:`);
  restLines(lines, m, r);
  lines.push('');
}
