// Copies made by another program (xclip): copy→row, seen by a long-lived
// sqlite3 on the history database, and copy→card, seen by a MutationObserver
// in the "main" page; then where each copy's time went, from the marks the
// test program and the page note around the change's event and the history
// insert.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { screenshotPng, filler } from '../payloads.mjs';
import {
  CARD, Owners, R, RUNS, Sqlite, f, findDb, firstFrom, log, measuring, nativeMarks, pageMarks, sleep, stageStats,
  stats, until, watchPage, now,
} from '../kit.mjs';

// copy→row medians the program must stay under.
const COPY_BUDGETS = { text: 15, mb: 50, image: 150 };
// The program's own share of a copy: from the X server's notice to the row committed.
const NOTICE_BUDGETS = { text: 4, mb: 40 };
export const KINDS = {
  text: { label: 'short text', mime: 'UTF8_STRING', make: (i, tag) => Buffer.from(`bench ${tag} ${i} ${Math.random().toString(36).slice(2)}`) },
  mb: { label: '1 MB text', mime: 'UTF8_STRING', make: (i, tag) => Buffer.from(`bench ${tag} ${i} ${Math.random()}\n` + filler(1 << 20, i + 7)) },
  image: { label: '3840x2160 image', mime: 'image/png', make: (i) => screenshotPng(i) },
};
const CHANGE_EVENT = 'plugin:mor-clipboard://clipboard_update';

export async function measureCopies(app, workDir, results) {
  let db = null;
  try { db = await until(() => findDb(app.profile), { timeout: 15000, interval: 100, what: 'history database' }); } catch (e) { log(e.message); }
  if (!db) return results;
  const sq = new Sqlite(db);
  const owners = new Owners(process.env);
  await watchPage(app, 'main');
  await nativeMarks(app);
  for (const [kind, k] of Object.entries(KINDS)) {
    const rows = [], cards = [], starts = [], cardAts = [];
    const n = RUNS[kind];
    for (let i = 0; i < n; i++) {
      measuring(`copy→row and copy→card, ${k.label} (run ${i + 1} of ${n})`);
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
      rows.push(tRow - t0); cards.push(tCard - t0); cardAts.push(tCard);
      results[kind] = { row: stats(rows), card: stats(cards) };
      await sleep(kind === 'text' ? 250 : 600);
    }
    const marks = { page: await pageMarks(app, 'main'), native: await nativeMarks(app) };
    results[kind] = { row: stats(rows), card: stats(cards), stages: stageBreakdown(starts, cardAts, marks) };
    log(`copy ${kind}: row median ${results[kind].row.median?.toFixed(1)} ms, card median ${results[kind].card.median?.toFixed(1)} ms`);
  }
  owners.end();
  sq.close();
  return results;
}

// The stages of each copy, as ms from its start: the listener's X notice (the
// event's own time), the event sent (test program), the event handed to the
// main window's page engine on the main thread (test program), the event in the page,
// the last read of the change answered in the page, the history insert's
// answer in the page, the card mounted (the bench's observer). A copy is
// matched to the first change noticed after it started, and to the first
// history insert the page sent after that.
const STAGES = ['notified', 'emitted', 'handed', 'delivered', 'read', 'committed', 'painted'];
// That insert: the page sent it, the page channel had it, the dispatcher
// routed it, its worker began, its statement and commit ended, the answer
// went back to the engine, the answer was in the page.
const INSERT_STAGES = ['sent', 'arrived', 'received', 'started', 'answered', 'handed', 'inPage'];
function stageBreakdown(starts, cardAts, { page, native }) {
  const changes = page.events.filter((e) => e.event === CHANGE_EVENT && Number.isFinite(e.time)).sort((a, b) => a.time - b.time);
  if (!changes.length) return null;
  const emits = native.emitted.filter((e) => e.event === CHANGE_EVENT);
  const handed = native.handed.filter((e) => e.event === CHANGE_EVENT && e.window === 'main');
  const inserts = page.calls.filter((c) => c.cmd === 'plugin:sql|execute' && c.query?.startsWith('INSERT INTO history')).sort((a, b) => a.sent - b.sent);
  const reads = page.calls.filter((c) => /^plugin:mor-clipboard\|(read|has)_/.test(c.cmd));
  const executes = native.calls.filter((c) => c.key === 'plugin:sql|execute' && c.window === 'main');
  const per = {}, insert = {};
  const push = (to, st, v, t0) => { if (Number.isFinite(v)) (to[st] ??= []).push(v - t0); };
  const noticeToRow = [];
  starts.forEach((t0, i) => {
    const ev = changes.find((e) => e.time >= t0 - 1);
    if (!ev) return;
    const ins = firstFrom(inserts, t0, (c) => c.sent);
    const read = ins && reads.filter((c) => c.sent >= ev.at && c.answered <= ins.sent).at(-1);
    const emitted = firstFrom(emits, ev.time)?.at;
    const at = { notified: ev.time, emitted, handed: Number.isFinite(emitted) ? firstFrom(handed, emitted)?.at : undefined, delivered: ev.at, read: read?.answered, committed: ins?.answered, painted: cardAts[i] };
    for (const st of STAGES) push(per, st, at[st], t0);
    // The program's own share: the X server's delay before its notice is not in it.
    if (Number.isFinite(at.committed)) noticeToRow.push(at.committed - ev.time);
    if (!ins) return;
    // Calls reach native code in the order the page sent them.
    const nat = firstFrom(executes, ins.sent, (c) => c.arrived) ?? {};
    const parts = { sent: ins.sent, arrived: nat.arrived, received: nat.received, started: nat.started, answered: nat.answered, handed: nat.sent, inPage: ins.answered };
    for (const st of INSERT_STAGES) push(insert, st, parts[st], t0);
  });
  const stages = stageStats(STAGES, per);
  stages.noticeToRow = stats(noticeToRow);
  if (inserts.length) stages.insert = stageStats(INSERT_STAGES, insert);
  return stages;
}

export function copyRows({ row, budget }) {
  for (const [kind, k] of Object.entries(KINDS)) {
    const c = R.copy?.[kind];
    row([`copy→row, ${k.label}`, c?.row.n ?? 0, f(c?.row.median), f(c?.row.p95), budget(c?.row.median, COPY_BUDGETS[kind])]);
    row([`copy→card, ${k.label}`, c?.card.n ?? 0, f(c?.card.median), f(c?.card.p95), '']);
    if (NOTICE_BUDGETS[kind]) {
      const own = c?.stages?.noticeToRow;
      row([`X notice → row committed, ${k.label}`, own?.n ?? 0, f(own?.median), f(own?.p95), budget(own?.median, NOTICE_BUDGETS[kind])]);
    }
  }
}

export function copyDetails({ lines, row }) {
  if (!R.copy || !Object.values(R.copy).some((c) => c.stages)) return;
  lines.push('where a copy\'s time goes: median ms from the copy\'s start to the end of each stage (event sent and handed to the page\'s engine: test program marks; the rest in the page)', '');
  row(['payload', 'X notice', 'event sent', 'event handed to the page', 'event in page', 'reads answered', 'row committed', 'card mounted', 'row seen by sqlite3']);
  row(['---', ...STAGES.map(() => '---:'), '---:']);
  for (const [kind, k] of Object.entries(KINDS)) {
    const c = R.copy[kind];
    if (!c?.stages) continue;
    row([k.label, ...STAGES.map((st) => f(c.stages[st]?.median)), f(c.row.median)]);
  }
  lines.push('');
  if (!Object.values(R.copy).some((c) => c.stages?.insert)) return;
  lines.push('the history insert of a copy, median ms from the copy\'s start', '');
  row(['payload', 'page sent it', 'reached native code', 'routed', 'worker began', 'committed', 'answer sent', 'answer in page', 'row seen by sqlite3']);
  row(['---', ...INSERT_STAGES.map(() => '---:'), '---:']);
  for (const [kind, k] of Object.entries(KINDS)) {
    const c = R.copy[kind];
    if (!c?.stages?.insert) continue;
    row([k.label, ...INSERT_STAGES.map((st) => f(c.stages.insert[st]?.median)), f(c.row.median)]);
  }
  lines.push('');
}
