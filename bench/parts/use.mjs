// Memory under use, then idle: a copy every 200 ms (every 20th 1 MB of text,
// every 50th a 1280x720 picture) with the panel shown every 10 s, then the
// program left alone. The program's memory (PSS of every process) before,
// at the end of the use and through the idle minute after it.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { filler, screenshotPng } from '../payloads.mjs';
import { QUICK, R, Sqlite, f, findDb, log, makeProfile, measuring, now, run, sleep, startApp, until, waitPanel } from '../kit.mjs';
import { memory } from './idle.mjs';

const USE_S = QUICK ? 60 : 240;
const IDLE_S = 60;
const SAMPLE_S = 10;
const COPY_EVERY_MS = 200;
const PANEL_EVERY_S = 10;
// After the idle minute the program is back within this much of where it started.
const GROWTH_BUDGET_MIB = 50;

const mib = (kb) => kb / 1024;

function pressShortcut() {
  const k = run('xdotool', ['key', 'alt+v']);
  return new Promise((r) => k.once('exit', r));
}

export async function measureUse(work) {
  measuring('memory under use: start-up');
  const app = await startApp(makeProfile('use'));
  const samples = [];
  const sample = (phase, t0) => {
    const m = memory(app.pid);
    samples.push({ phase, at: (now() - t0) / 1000, total: m.total, uss: m.uss, procs: m.procs.map(({ pid, name, pss, uss }) => ({ pid, name, pss, uss })) });
  };
  try {
    await waitPanel(app);
    const db = await until(() => findDb(app.profile), { timeout: 15000, interval: 100, what: 'history database' });
    const sq = new Sqlite(db);
    // Past the program's own start-up settling (pages loaded, start-up memory given back).
    await sleep(15000);
    const t0 = now();
    sample('start', t0);

    const mbText = filler(1 << 20, 11);
    const owners = [];
    let copies = 0, shows = 0, nextSample = SAMPLE_S, nextPanel = PANEL_EVERY_S;
    log(`use for ${USE_S} s`);
    for (let i = 0; (now() - t0) / 1000 < USE_S; i++) {
      measuring(`memory under use: copy ${i + 1}`);
      const due = t0 + i * COPY_EVERY_MS;
      if (due > now()) await sleep(due - now());
      let body, mime = 'UTF8_STRING';
      if (i % 50 === 49) { body = screenshotPng(i, 1280, 720); mime = 'image/png'; }
      else if (i % 20 === 19) body = `bench use ${i}\n${mbText}`;
      else body = `bench use ${i} ${Math.random().toString(36).slice(2)}`;
      const file = join(work, `use-${i % 8}`);
      writeFileSync(file, body);
      owners.push(run('xclip', ['-quiet', '-selection', 'clipboard', '-t', mime, '-i', file]));
      // An owner that lost the selection ends by itself; one still here after a few more copies is ended.
      while (owners.length > 4) { const p = owners.shift(); if (p.exitCode === null) p.kill('SIGTERM'); }
      copies++;
      const s = (now() - t0) / 1000;
      if (s >= nextPanel) {
        nextPanel += PANEL_EVERY_S;
        shows++;
        void pressShortcut().then(() => sleep(1500)).then(pressShortcut);
      }
      if (s >= nextSample) { nextSample += SAMPLE_S; sample('use', t0); }
    }
    for (const p of owners) if (p.exitCode === null) p.kill('SIGTERM');
    await sleep(2000); // the last panel press
    sample('end of use', t0);
    measuring('memory under use: idle after it');
    log(`idle for ${IDLE_S} s after the use`);
    const tIdle = now();
    for (let s = SAMPLE_S; s <= IDLE_S; s += SAMPLE_S) {
      await sleep(tIdle + s * 1000 - now());
      sample(s === IDLE_S ? 'after idle' : 'idle', t0);
    }
    const rows = Number(await sq.query('SELECT count(*) FROM history'));
    sq.close();
    R.use = { useS: USE_S, idleS: IDLE_S, copies, shows, rows, samples };
  } finally {
    await app.stop();
  }
}

export function useRows({ row }) {
  const u = R.use;
  const start = u?.samples.find((s) => s.phase === 'start'), after = u?.samples.find((s) => s.phase === 'after idle');
  if (!start || !after) return row(['memory growth after use and an idle minute, PSS MiB', 0, 'n/a', '', 'no data']);
  const growth = mib(after.total - start.total), uss = mib(after.uss - start.uss);
  const verdict = growth <= GROWTH_BUDGET_MIB ? `≤ ${GROWTH_BUDGET_MIB} MiB ok` : `≤ ${GROWTH_BUDGET_MIB} MiB MISSED`;
  row(['memory growth after use and an idle minute, PSS MiB (USS beside)', 1, f(growth), '', `${verdict}; USS ${uss >= 0 ? '+' : ''}${f(uss)}`]);
}

export function useDetails({ lines }) {
  const u = R.use;
  if (!u) return;
  const at = (phase) => u.samples.find((s) => s.phase === phase);
  const start = at('start'), end = at('end of use'), after = at('after idle');
  if (!start || !after) return;
  const growth = mib(after.total - start.total);
  const verdict = growth <= GROWTH_BUDGET_MIB ? `≤ ${GROWTH_BUDGET_MIB} MiB ok` : `≤ ${GROWTH_BUDGET_MIB} MiB MISSED`;
  lines.push(`memory under use: ${u.copies} copies in ${u.useS} s (every 20th 1 MB, every 50th a 1280x720 picture; ${u.rows} rows), the panel shown ${u.shows} times, then ${u.idleS} s idle:`);
  lines.push(`    PSS ${f(mib(start.total))} → ${f(mib(end.total))} MiB at the end of use → ${f(mib(after.total))} MiB after the idle (${growth >= 0 ? '+' : ''}${f(growth)} MiB; ${verdict})`);
  const ussGrowth = mib(after.uss - start.uss);
  lines.push(`    private pages alone (USS, which other programs' use of the same libraries does not move): ${f(mib(start.uss))} → ${f(mib(end.uss))} → ${f(mib(after.uss))} MiB (${ussGrowth >= 0 ? '+' : ''}${f(ussGrowth)} MiB)`);
  lines.push('    per process, PSS (USS) at the start → the end of use → after the idle:');
  for (const p of start.procs) {
    const of = (s, k) => s?.procs.find((q) => q.pid === p.pid)?.[k] ?? NaN;
    const at = (s) => `${f(mib(of(s, 'pss'))).padStart(7)} (${f(mib(of(s, 'uss')))})`;
    lines.push(`    ${String(p.pid).padStart(7)} ${p.name.padEnd(20)} ${at(start)} → ${at(end)} → ${at(after)} MiB`);
  }
  lines.push(`    total every ${SAMPLE_S} s: ${u.samples.map((s) => f(mib(s.total))).join(' ')}`);
  lines.push(`    USS every ${SAMPLE_S} s: ${u.samples.map((s) => f(mib(s.uss))).join(' ')}`);
  lines.push('');
}
