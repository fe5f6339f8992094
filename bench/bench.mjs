// Clipboard manager bench: starts the real program with fresh per-user folders
// on the current (virtual) display, measures copy, panel, search, idle and
// start-up figures, and prints one table. Figures are printed, never asserted.
// Each measurement is a module of parts/; kit.mjs is what they share.
// Usage: node bench/bench.mjs [--quick] [--only=parts]   (bench/run.sh sets up the display)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { QUICK, R, RUNS, loadAverage, log, makeProfile, measuring, onEarlyEnd, startApp, temps, waitPanel, want } from './kit.mjs';
import { coldDetails, coldRows, measureCold } from './parts/cold.mjs';
import { captureRows, drainDetails, drainRows, measureCaptureReady, measureDrain } from './parts/capture.mjs';
import { idleDetails, idleRows, measureIdle } from './parts/idle.mjs';
import { copyDetails, copyRows, measureCopies } from './parts/copy.mjs';
import { burstRows, measureBurst } from './parts/burst.mjs';
import { measureRoundTrip, roundTripRows } from './parts/roundtrip.mjs';
import { measureToggle, toggleDetails, toggleRows } from './parts/toggle.mjs';
import { historySql, measureSearch, searchDetails, searchRows } from './parts/search.mjs';
import { answerDetails, measureAnswers } from './parts/answer.mjs';
import { measureUse, useDetails, useRows } from './parts/use.mjs';
import { bigCallDetails, bigCallRows, measureBigCalls } from './parts/bigcall.mjs';
import { toolDetails, toolOverhead } from './parts/tools.mjs';
import { floorDetails, floorRows, measureFloor } from './parts/floor.mjs';
import { ratioDetails } from './parts/ratios.mjs';

// The table: one row per figure, then each measurement's own details.
const ROWS = [copyRows, burstRows, toggleRows, searchRows, roundTripRows, bigCallRows, coldRows, floorRows, captureRows, drainRows, idleRows, useRows];
const DETAILS = [ratioDetails, coldDetails, idleDetails, floorDetails, useDetails, drainDetails, copyDetails, toggleDetails, searchDetails, answerDetails, bigCallDetails, toolDetails];
function printTable() {
  const lines = [];
  const row = (cols) => lines.push('| ' + cols.join(' | ') + ' |');
  const budget = (v, limit) => (v === undefined ? 'no data' : v <= limit ? `≤ ${limit} ok` : `≤ ${limit} MISSED`);
  // Other work on the machine moves every figure: the load is printed with them.
  lines.push(`Tervox AI Studio clipboard bench (${QUICK ? 'quick' : 'full'} mode, ${new Date().toISOString()}, ${execFileSync('nproc', { encoding: 'utf8' }).trim()} cores, load average at start ${R.load0}, at end ${loadAverage()})`, '');
  row(['figure', 'runs', 'median ms', 'p95 ms', 'budget']);
  row(['---', '---:', '---:', '---:', '---']);
  for (const rows of ROWS) rows({ row, budget });
  lines.push('');
  for (const details of DETAILS) details({ lines, row });
  console.log(lines.join('\n'));
}
onEarlyEnd(printTable);

async function main() {
  R.load0 = loadAverage();
  const work = mkdtempSync(join(tmpdir(), 'tervox-bench-work-'));
  temps.push(work);

  if (want('cold')) {
    log(`cold start × ${RUNS.cold}`);
    await measureCold();
  }
  if (want('floor')) {
    log(`the engine alone × ${RUNS.cold}`);
    await measureFloor(work);
  }
  if (want('capture')) {
    log(`spawn to the first copy kept × ${RUNS.cold}`);
    R.captureReady = await measureCaptureReady(work).catch((e) => (log(`capture: ${e.message}`), null));
    log('held copies drained after a lock');
    R.drain = await measureDrain(work).catch((e) => (log(`drain: ${e.message}`), null));
  }

  // One program for the idle, copy and toggle figures, in that order: the
  // idle window comes before anything is watched.
  measuring('start-up of the program for the copy, idle and toggle figures');
  const app = want('idle') || want('copy') || want('burst') || want('toggle') ? await startApp(makeProfile('main')) : null;
  if (app) try {
    await waitPanel(app);
    if (want('idle')) await measureIdle(app);
    if (want('copy')) {
      log('copy→row and copy→card');
      R.copy = {};
      await measureCopies(app, work, R.copy);
    }
    if (want('burst')) {
      log(`copies one after another`);
      R.burst = await measureBurst(app, work).catch((e) => (log(`burst: ${e.message}`), null));
    }
    if (want('toggle')) {
      await measureRoundTrip(app);
      log('panel toggle');
      R.toggle = await measureToggle(app, work).catch((e) => (log(`toggle: ${e.message}`), null));
    }
  } finally {
    await app.stop();
  }
  if (want('use')) {
    log('memory under use, then idle');
    await measureUse(work).catch((e) => log(`use: ${e.message}`));
  }
  if (want('answer')) {
    log('copy while the studio renders long answers');
    R.answers = await measureAnswers(work).catch((e) => (log(`answers: ${e.message}`), null));
  }
  if (want('bigcall')) {
    log('large calls from another page');
    R.bigCalls = await measureBigCalls().catch((e) => (log(`large calls: ${e.message}`), null));
  }
  if (want('search')) {
    log('search');
    R.search = await measureSearch().catch((e) => (log(`search: ${e.message}`), null));
  }
  R.tools = await toolOverhead();
  printTable();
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
