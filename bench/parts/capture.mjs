// From the spawn to the first copy that became a row: another program copies
// a tagged text every 20 ms from the spawn on, until the history has a row;
// the earliest tag among the rows written by then is the figure.
import { execFileSync, spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startApp as startProgram } from '../../tests/e2e/harness.mjs';
import { R, RUNS, SLOW, findDb, makeProfile, measuring, nativeMarks, now, pageMarks, sleep, stats, track, f, watchPage } from '../kit.mjs';

export async function measureCaptureReady(workDir) {
  const figures = [];
  let made = 0, kept = 0;
  for (let i = 0; i < RUNS.cold; i++) {
    measuring(`spawn to the first copy kept (run ${i + 1} of ${RUNS.cold})`);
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

export function captureRows({ row }) {
  const c = R.captureReady;
  row(['spawn→first copy that became a row', c?.n ?? 0, f(c?.median), f(c?.p95), c ? `${c.kept} of ${c.made} copies since kept` : '']);
}

// Copies held while another program locks the history, then written at once
// when it lets go: how fast the panel drains them, rows a second, from the
// release to the last row.
const DRAIN_COPIES = 1000;

export async function measureDrain(workDir) {
  measuring(`${DRAIN_COPIES} held copies drained after a lock`);
  const profile = makeProfile('drain');
  const program = await startProgram({ profile });
  track(program.child);
  const count = (db) => Number(execFileSync('sqlite3', ['-readonly', '-cmd', '.timeout 5000', db, "SELECT count(*) FROM history WHERE value LIKE 'drain %'"], { encoding: 'utf8' }).trim());
  const copy = (name, text) => {
    const file = join(workDir, name);
    writeFileSync(file, text);
    execFileSync('xclip', ['-selection', 'clipboard', '-t', 'UTF8_STRING', '-i', file], { stdio: 'ignore' });
  };
  try {
    let db = null;
    for (let n = 0; !db || count(db) === 0; n++) {
      if (n > 600 * SLOW) throw new Error('no first row within 60 s');
      if (n % 10 === 0) copy('drain-first', `drain first ${n}`);
      await sleep(100);
      db ??= findDb(profile);
    }
    const base = count(db);
    const holder = spawn('sqlite3', [db], { stdio: ['pipe', 'ignore', 'ignore'] });
    track(holder);
    holder.stdin.write('BEGIN EXCLUSIVE;\n');
    await sleep(500);
    for (let i = 0; i < DRAIN_COPIES; i++) copy(`drain-${i}`, `drain ${i} ${Math.random().toString(36).slice(2)}`);
    // Every copy the listener could read is held before the lock goes: the
    // figure is the panel's, not the listener's catching up.
    // A copy replaced before its owner answered is read as the one after it:
    // two held changes of one text, which the panel records once.
    let held = -1;
    let heldChanges = -1;
    for (let last = -2; heldChanges !== last; await sleep(1000)) {
      last = heldChanges;
      const r = await program.invoke('main', 'plugin:mor-clipboard|held_changes');
      heldChanges = r.ok ? r.value.changes.length : -1;
      held = r.ok ? new Set(r.value.changes.map((c) => c.text ?? `#${c.seq}`)).size : -1;
    }
    // Where the drain's time goes: the page's calls and their native bodies.
    const app = { ctl: program };
    await watchPage(app, 'main');
    await nativeMarks(app);
    holder.stdin.end('COMMIT;\n');
    await new Promise((r) => holder.once('exit', r));
    const t0 = now();
    // The copy after the lock sets the panel going at once, as a user's next copy would.
    copy('drain-last', 'drain last');
    const want = base + held + 1;
    let rows = base;
    while ((rows = count(db)) < want && now() - t0 < 120000 * SLOW) await sleep(20);
    const seconds = (now() - t0) / 1000;
    return { rows: rows - base, seconds, rate: (rows - base) / seconds, held, heldChanges, stages: drainStages(t0, await pageMarks(app, 'main'), await nativeMarks(app)) };
  } finally {
    await program.stop();
  }
}

// Per kind of call the page made from the release on: how many, and where
// their time went, summed over them: page sent → native code had it → its
// body began → ended → the answer handed to the engine → the answer in the page.
function drainStages(t0, page, native) {
  const kind = (c) => (c.cmd === 'plugin:sql|execute' ? (/^\s*INSERT/i.test(c.query ?? '') ? 'insert' : 'other SQL') : c.cmd.replace(/^plugin:[^|]*\|/, ''));
  const out = new Map();
  const bodies = native.calls.filter((c) => c.window === 'main' && c.arrived >= t0);
  const span = (a, b) => (Number.isFinite(a) && Number.isFinite(b) ? b - a : 0);
  for (const c of page.calls.filter((c) => c.sent >= t0)) {
    const k = kind(c);
    const s = out.get(k) ?? { calls: 0, first: Infinity, last: 0, toNative: 0, queued: 0, body: 0, answer: 0, toPage: 0 };
    s.calls += 1;
    s.first = Math.min(s.first, c.sent - t0);
    s.last = Math.max(s.last, (c.answered ?? c.sent) - t0);
    // A page call's native side: the first of that command to arrive after it was sent.
    const at = bodies.findIndex((b) => b.key === c.cmd && b.arrived >= c.sent);
    if (at >= 0) {
      const [b] = bodies.splice(at, 1);
      s.toNative += span(c.sent, b.arrived);
      s.queued += span(b.arrived, b.started);
      s.body += span(b.started, b.answered);
      s.answer += span(b.answered, b.sent);
      s.toPage += span(b.sent, c.answered);
    }
    out.set(k, s);
  }
  return [...out].map(([k, s]) => ({ kind: k, ...s }));
}

export function drainRows({ row }) {
  const d = R.drain;
  row(['held copies drained after a lock (rows/s)', d ? 1 : 0, d ? d.rate.toFixed(0) : 'n/a', '', d ? `${d.rows} rows (${d.held} texts held in ${d.heldChanges} changes) in ${d.seconds.toFixed(2)} s; at least 1000/s` : '']);
}

export function drainDetails({ lines, row }) {
  const stages = R.drain?.stages;
  if (!stages?.length) return;
  lines.push("where the drain's time goes: the panel's calls from the release to the last row, ms summed over the calls of each kind", '');
  row(['call', 'calls', 'first sent', 'last answered', 'page → native code', 'native code → body', 'body', 'body → answer sent', 'answer sent → in page']);
  row(['---', '---:', '---:', '---:', '---:', '---:', '---:', '---:', '---:']);
  for (const s of stages) row([s.kind, s.calls, f(s.first), f(s.last), f(s.toNative), f(s.queued), f(s.body), f(s.answer), f(s.toPage)]);
  lines.push('');
}
