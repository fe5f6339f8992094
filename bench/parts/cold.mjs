// Cold start: the program spawned with empty folders until the studio window
// has rendered its root and painted a frame after it; on the way, every step
// the test program marks from its spawn (display, context, each plugin's
// set-up, the engine's context, the windows, the studio page's load), the
// page's own entries (navigation, DOMContentLoaded, its marks) and the
// native calls the studio page made before its start-up was done.
import { R, RUNS, f, makeProfile, measuring, nativeMarks, sleep, startApp, stats } from '../kit.mjs';

// Stage names in the order a start passes them, with the engine alone's
// counterpart where it has one (bench/engine-floor.c's lines).
const STAGES = [
  ['process running (main)', 'main'],
  ['display opened', 'display opened', 'display'],
  ['context built', 'context built'],
  ["plugins' set-up done", 'plugins'],
  ["engine's context made", 'engine context'],
  ['studio page asked for', 'studio load', 'load'],
  ['windows made', 'windows made'],
  ['control socket up', 'socket'],
  ["studio page's navigation start", 'navigation', 'origin'],
  ['studio page committed', 'committed'],
  ['studio DOMContentLoaded', 'dcl', 'dcl'],
  ["studio page's modules run", 'modules run'],
  ["studio page's first native call in", 'first call'],
  ["studio page's start-up done", 'start-up done'],
  ["studio route's code loaded", 'route loaded'],
  ['studio painted', 'painted', 'painted'],
];

const PAGE_ENTRIES = `const n = performance.getEntriesByType('navigation')[0];
return { origin: performance.timeOrigin, dcl: n ? n.domContentLoadedEventEnd : null,
  marks: performance.getEntriesByType('mark').map((m) => [m.name, m.startTime]) };`;

function runStages(app, page, marks) {
  const t0 = app.t0, at = {};
  const steps = marks.steps;
  const step = (name, window = '') => steps.find((s) => s.name === name && s.window === window)?.at;
  for (const name of ['main', 'display opened', 'context built', 'engine context', 'windows made'])
    at[name] = step(name) - t0;
  const setUps = steps.filter((s) => s.name.startsWith('set-up ') && s.name !== 'set-up hook');
  at.plugins = setUps.length ? setUps[setUps.length - 1].at - t0 : NaN;
  at['studio load'] = step('load', 'preference') - t0;
  at.committed = step('committed', 'preference') - t0;
  at.socket = app.shellMs;
  at.painted = app.coldMs;
  at.navigation = page.origin - t0;
  at.dcl = page.dcl ? page.origin + page.dcl - t0 : NaN;
  for (const [name, time] of page.marks) at[name] = page.origin + time - t0;
  // The studio's calls until its start-up was done: how many, which, each one's wait.
  const doneAt = page.origin + (page.marks.find(([n]) => n === 'start-up done')?.[1] ?? Infinity);
  const calls = marks.calls.filter((c) => c.window === 'preference' && c.arrived <= doneAt);
  at['first call'] = calls.length ? calls[0].arrived - t0 : NaN;
  // Plugins' set-ups, each one's time from the step before it (the display
  // is opened after the context is built, before the first set-up).
  const plugins = [];
  let before = step('display opened');
  for (const s of setUps) { plugins.push([s.name.slice(7), s.at - before]); before = s.at; }
  return { at, calls: calls.map((c) => ({ key: c.key, in: c.arrived - t0, wait: (c.sent ?? c.answered) - c.arrived })), plugins };
}

export async function measureCold() {
  const cold = [], shell = [], navs = [], dcls = [], runs = [];
  for (let i = 0; i < RUNS.cold; i++) {
    measuring(`cold start (run ${i + 1} of ${RUNS.cold})`);
    const app = await startApp(makeProfile('cold'), { TERVOX_TEST_MARKS_AT_START: '1' });
    cold.push(app.coldMs);
    shell.push(app.shellMs);
    navs.push(app.navMs);
    dcls.push(app.dclMs);
    const page = await app.ctl.call('preference', PAGE_ENTRIES).catch(() => null);
    const marks = await nativeMarks(app);
    if (page) runs.push(runStages(app, page, marks));
    R.cold = stats(cold); R.coldShell = stats(shell); R.coldNav = stats(navs); R.coldDcl = stats(dcls);
    R.coldRuns = runs;
    await app.stop();
    await sleep(300);
  }
}

export function coldRows({ row, budget }) {
  row(['cold start→studio painted', R.cold?.n ?? 0, f(R.cold?.median), f(R.cold?.p95), budget(R.cold?.median, 1000)]);
  row(['  spawn→windows made (control socket up)', R.coldShell?.n ?? 0, f(R.coldShell?.median), f(R.coldShell?.p95), '']);
  row(["  spawn→studio page's navigation start", R.coldNav?.n ?? 0, f(R.coldNav?.median), f(R.coldNav?.p95), '']);
  row(['  spawn→studio DOMContentLoaded', R.coldDcl?.n ?? 0, f(R.coldDcl?.median), f(R.coldDcl?.p95), '']);
}

export function coldDetails({ lines }) {
  const runs = R.coldRuns;
  if (!runs?.length) return;
  const fl = R.floor?.stages ?? {};
  lines.push(`Where the cold start goes: ms from the spawn, median of ${runs.length} runs (the engine alone beside, ${R.floor?.painted?.n ?? 0} runs)`, '');
  lines.push('| stage | program | engine alone |', '| --- | ---: | ---: |');
  for (const [label, key, engine] of STAGES) {
    const s = stats(runs.map((r) => r.at[key]));
    lines.push(`| ${label} | ${f(s.median)} | ${engine ? f(fl[engine]?.median) : ''} |`);
  }
  // The last run's calls and set-ups: which and how long, one line each.
  const last = runs[runs.length - 1];
  const waits = stats(runs.map((r) => r.calls.reduce((sum, c) => sum + c.wait, 0)));
  lines.push('', `studio page's native calls before its start-up was done: ${stats(runs.map((r) => r.calls.length)).median} (median), their waits summed ${f(waits.median)} ms; the last run's, in order (arrived ms from spawn, wait ms):`);
  lines.push('  ' + (last.calls.map((c) => `${c.key} @${c.in.toFixed(0)} +${c.wait.toFixed(1)}`).join(', ') || 'none'));
  const slow = [...last.plugins].sort((a, b) => b[1] - a[1]).slice(0, 5);
  lines.push(`the last run's slowest plugin set-ups (ms): ${slow.map(([n, ms]) => `${n} ${ms.toFixed(1)}`).join(', ')}`, '');
}
