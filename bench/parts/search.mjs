// The search field of the open panel over a filled history: a keystroke from
// its keydown to the frame painted after the last change of the list (done
// once the list stays unchanged for 400 ms), and where its time went.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { filler } from '../payloads.mjs';
import {
  AFTER_PAINT, CARD, LIST, R, RUNS, SEARCH, f, findDb, firstFrom, log, mainXid, makeProfile, measuring, pageMarks,
  run, sleep, startApp, stageStats, stats, until, waitPanel, watchPage, xev,
} from '../kit.mjs';

// 1000 rows, newest first: after a hundred plain ones, a hundred rows for each
// longer prefix of the query,
// so that every keystroke changes the cards shown; twenty 1 MB texts that
// every search scans to the end; html, links and file lists among them.
export const QUERY = 'zqxjkv';
// A statement is limited to 1,000,000 bytes, so the 1 MB texts come from files
// through the sqlite3 shell's readfile().
export function historySql(dir) {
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

// The stages of a keystroke, as ms from its keydown: the field's input event,
// the list's query sent and its rows answered (the page's calls), then the
// first and last change of the list and the frame painted after it. Each
// stage is the first one after the stage before it. The count of the
// matching rows is a query of its own, timed beside them.
const SEARCH_STAGES = ['input', 'sent', 'answered', 'firstMut', 'lastMut', 'lastPaint', 'countAnswered'];
function keystrokeStages({ calls }, r) {
  const at = { input: r.input, firstMut: r.firstMut, lastMut: r.lastMut, lastPaint: r.lastPaint };
  const ofHistory = calls.filter((c) => c.cmd === 'plugin:sql|select' && / FROM history\b/.test(c.query ?? ''));
  const isCount = (c) => /^\s*SELECT COUNT\(/i.test(c.query ?? '');
  const after = (list) => (Number.isFinite(r.input) ? firstFrom(list, r.input, (c) => c.sent) : undefined);
  const q = after(ofHistory.filter((c) => !isCount(c)));
  if (q) Object.assign(at, { sent: q.sent, answered: q.answered });
  const count = after(ofHistory.filter(isCount));
  if (count) at.countAnswered = count.answered;
  return at;
}

export async function measureSearch() {
  measuring('search keystroke (filling the history)');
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
    const watch = xev(await mainXid(app));
    await sleep(200);
    const k = run('xdotool', ['key', 'alt+v']);
    await new Promise((r) => k.once('exit', r));
    await until(() => watch.events.find((e) => e.type === 'MapNotify'), { timeout: 5000, what: 'panel mapped' });
    await watchPage(app, 'main');
    await sleep(500);
    const per = [], first = [];
    const perKey = QUERY.split('').map(() => []);
    const stageTimes = {};
    for (let round = 0; round < RUNS.searchRounds; round++) {
      const focused = await app.ctl.call('main', `const el = document.querySelector(${JSON.stringify(SEARCH)}); if (!el) return false; el.focus(); return document.activeElement === el;`);
      if (!focused) { log('search field not found or not focusable'); break; }
      for (let c = 0; c < QUERY.length; c++) {
        measuring(`search keystroke "${QUERY.slice(0, c + 1)}" (round ${round + 1} of ${RUNS.searchRounds})`);
        await app.ctl.call('main', `
          const b = (window.__bench ??= {});
          b.key = null; b.input = null; b.firstMut = null; b.lastMut = null; b.lastPaint = null;
          b.sobs?.disconnect();
          b.onKey && document.removeEventListener('keydown', b.onKey, true);
          b.onInput && document.removeEventListener('input', b.onInput, true);
          b.onKey = (e) => { if (b.key === null) b.key = performance.timeOrigin + e.timeStamp; };
          b.onInput = () => { if (b.key !== null) b.input ??= performance.timeOrigin + performance.now(); };
          document.addEventListener('keydown', b.onKey, true);
          document.addEventListener('input', b.onInput, true);
          const list = document.querySelector(${JSON.stringify(LIST)});
          b.sobs = new MutationObserver(() => {
            if (b.key === null) return;
            const m = (b.lastMut = performance.timeOrigin + performance.now());
            b.firstMut ??= m;
            ${AFTER_PAINT}().then((t) => { if (b.lastMut === m) b.lastPaint = t; });
          });
          b.sobs.observe(list, { childList: true, subtree: true, characterData: true, attributes: true });
          return true;`);
        await pageMarks(app, 'main');
        const kp = run('xdotool', ['key', QUERY[c]]);
        await new Promise((r) => kp.once('exit', r));
        try {
          const r = await until(async () => {
            const s = await app.ctl.call('main', 'const b = window.__bench; return {key: b.key, input: b.input, firstMut: b.firstMut, lastMut: b.lastMut, lastPaint: b.lastPaint, now: performance.timeOrigin + performance.now()}');
            return s.key && s.lastPaint && s.now - s.lastMut > 400 ? s : null;
          }, { timeout: 8000, interval: 50, what: `results for "${QUERY.slice(0, c + 1)}"` });
          per.push(r.lastPaint - r.key);
          first.push(r.firstMut - r.key);
          const at = keystrokeStages(await pageMarks(app, 'main'), r);
          for (const st of SEARCH_STAGES) if (Number.isFinite(at[st])) (stageTimes[st] ??= []).push(at[st] - r.key);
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
    if (stageTimes.input?.length) r.stages = stageStats(SEARCH_STAGES, stageTimes);
    log(`search: keystroke median ${r.keystroke.median?.toFixed(1)} ms`);
    return r;
  } finally {
    await app.stop();
  }
}

export function searchRows({ row, budget }) {
  const s = R.search;
  row([`search keystroke (1000 rows, 20 × 1 MB)`, s?.keystroke.n ?? 0, f(s?.keystroke.median), f(s?.keystroke.p95), s ? `${budget(s.keystroke.median, 16)}; p95 ${budget(s.keystroke.p95, 33)}` : 'no data']);
  row(['  keydown→first change of the list', s?.firstChange.n ?? 0, f(s?.firstChange.median), f(s?.firstChange.p95), '']);
  s?.perKey.forEach((k, i) => row([`  query "${QUERY.slice(0, i + 1)}"`, k.n, f(k.median), f(k.p95), '']));
}

export function searchDetails({ lines, row }) {
  if (!R.search?.stages) return;
  lines.push("where a search keystroke's time goes: median ms from the keydown to the end of each stage (marks placed in the page)", '');
  const names = ['input event', 'query sent', 'rows answered', 'first change', 'last change', 'painted', 'count answered'];
  row(names);
  row(names.map(() => '---:'));
  row(SEARCH_STAGES.map((st) => f(R.search.stages[st]?.median)));
  lines.push('');
}
