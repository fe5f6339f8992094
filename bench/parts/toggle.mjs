// The panel's shortcut: Alt+V sent→the "main" window mapped (xev) and →its
// list painted, from a key sender started once and, beside it, from a new
// xdotool per press; then where a toggle's time went.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import {
  AFTER_PAINT, CARD, R, RUNS, f, firstFrom, log, mainXid, measuring, nativeMarks, now, pageMarks, run, sleep,
  stageStats, stats, until, watchPage, xev,
} from '../kit.mjs';

// A key sender started once (bench/keysender.c, built here with cc): each
// press answers the wall clock at which the key went to the X server, so a
// figure from it holds no process start, as a user's key holds none.
async function keySender(work, combo) {
  const bin = join(work, 'keysender');
  execFileSync('cc', ['-O2', '-o', bin, join(import.meta.dirname, '..', 'keysender.c'), '-lX11', '-lXtst']);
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

// The page's own marks of a show: visible, focused, and a frame painted after the first of them.
async function toggleOnce(app, watch, sender, acc) {
  await app.ctl.call('main', `
    const b = (window.__bench ??= {});
    b.shown = null; b.visible = null; b.focused = null;
    const t = () => performance.timeOrigin + performance.now();
    const done = async () => { if (b.shown) return; b.shown = -1; const at = await ${AFTER_PAINT}(); b.shown = at; b.shownCards = document.querySelectorAll(${JSON.stringify(CARD)}).length; };
    b.onShow && (document.removeEventListener('visibilitychange', b.onShow), window.removeEventListener('focus', b.onFocus));
    b.onShow = () => { if (document.visibilityState === 'visible') { b.visible ??= t(); done(); } };
    b.onFocus = () => { b.focused ??= t(); b.onShow(); };
    document.addEventListener('visibilitychange', b.onShow);
    window.addEventListener('focus', b.onFocus);
    return document.visibilityState;`);
  const mark = watch.events.length;
  const t0 = await sender.press();
  acc.starts.push(t0);
  let page = {};
  try {
    const m = await until(() => watch.events.slice(mark).find((e) => e.type === 'MapNotify'), { timeout: 5000, what: 'panel mapped' });
    acc.mapped.push(m.t - t0);
    acc.maps.push(m.t);
    page = await until(async () => { const v = await app.ctl.call('main', 'const b = window.__bench; return { shown: b.shown, visible: b.visible, focused: b.focused }'); return v.shown > 0 ? v : 0; }, { timeout: 5000, interval: 10, what: 'panel painted' });
    acc.painted.push(page.shown - t0);
  } catch (e) {
    acc.maps.push(NaN);
    log(e.message);
  }
  acc.shows.push(page);
  await sleep(200);
  const mark2 = watch.events.length;
  await sender.press();
  try { await until(() => watch.events.slice(mark2).find((e) => e.type === 'UnmapNotify'), { timeout: 5000, what: 'panel hidden' }); } catch (e) { log(e.message); }
  await sleep(300);
}

// The stages of each toggle that shows the panel, as ms from the key's
// start: the shortcut's event sent (test program), heard in the page, the
// show asked for (its call sent), mapped (xev), visible, focused, a frame
// painted (the page). A run is matched to the first event sent after it started.
const TOGGLE_STAGES = ['pressed', 'heard', 'show', 'mapped', 'visible', 'focused', 'painted'];
function toggleBreakdown({ page, native }, r) {
  const sent = native.emitted.filter((e) => e.event === 'global-shortcut' && e.window === 'main');
  if (!sent.length) return null;
  const heard = page.events.filter((e) => e.event === 'global-shortcut');
  const shows = page.calls.filter((c) => c.cmd === 'plugin:mor-window|show_window');
  const per = {};
  r.starts.forEach((t0, i) => {
    const pressed = firstFrom(sent, t0 - 1)?.at;
    if (!Number.isFinite(pressed)) return;
    const h = firstFrom(heard, pressed)?.at;
    const s = Number.isFinite(h) ? firstFrom(shows, h, (c) => c.sent)?.sent : undefined;
    const own = r.shows[i] ?? {};
    const at = { pressed, heard: h, show: s, mapped: r.maps[i], visible: own.visible, focused: own.focused, painted: own.shown };
    for (const st of TOGGLE_STAGES) if (Number.isFinite(at[st]) && at[st] > 0) (per[st] ??= []).push(at[st] - t0);
  });
  return stageStats(TOGGLE_STAGES, per);
}

// Each run presses the shortcut twice over (show, then hide): once from the
// key sender, once with a new xdotool, so both figures share the machine's load.
export async function measureToggle(app, work) {
  const xid = await mainXid(app);
  if (!xid) return null;
  const watch = xev(xid);
  const sender = await keySender(work, 'alt+v');
  await watchPage(app, 'main');
  await sleep(300);
  const fresh = () => ({ mapped: [], painted: [], starts: [], maps: [], shows: [] });
  const runs = { sent: fresh(), xdotool: fresh() };
  await nativeMarks(app);
  for (let i = 0; i < RUNS.toggle; i++) {
    measuring(`panel toggle (run ${i + 1} of ${RUNS.toggle})`);
    await toggleOnce(app, watch, sender, runs.sent);
    await toggleOnce(app, watch, XDOTOOL, runs.xdotool);
  }
  watch.p.kill();
  sender.stop();
  const marks = { page: await pageMarks(app, 'main'), native: await nativeMarks(app) };
  const figures = (r) => ({ mapped: stats(r.mapped), painted: stats(r.painted), stages: toggleBreakdown(marks, r) });
  const r = { ...figures(runs.sent), xdotool: figures(runs.xdotool) };
  log(`toggle: key sent→mapped median ${r.mapped.median?.toFixed(1)} ms, →painted ${r.painted.median?.toFixed(1)} ms; with xdotool ${r.xdotool.mapped.median?.toFixed(1)}, ${r.xdotool.painted.median?.toFixed(1)} ms`);
  return r;
}

export function toggleRows({ row, budget }) {
  const t = R.toggle;
  row(['panel toggle: Alt+V sent→mapped', t?.mapped.n ?? 0, f(t?.mapped.median), f(t?.mapped.p95), '']);
  row(['panel toggle: Alt+V sent→list painted', t?.painted.n ?? 0, f(t?.painted.median), f(t?.painted.p95), budget(t?.painted.median, 40)]);
  row(['  the same from xdotool\'s start: →mapped', t?.xdotool.mapped.n ?? 0, f(t?.xdotool.mapped.median), f(t?.xdotool.mapped.p95), '']);
  row(['  the same from xdotool\'s start: →list painted', t?.xdotool.painted.n ?? 0, f(t?.xdotool.painted.median), f(t?.xdotool.painted.p95), '']);
}

export function toggleDetails({ lines, row }) {
  if (!R.toggle?.stages) return;
  lines.push('where a panel toggle\'s time goes: median ms from the key\'s start to the end of each stage (event sent: test program marks; mapped: xev; the rest in the page)', '');
  row(['key from', 'event sent', 'event in page', 'show asked', 'mapped', 'visible', 'focused', 'frame painted']);
  row(['---', ...TOGGLE_STAGES.map(() => '---:')]);
  row(['key sender (sent)', ...TOGGLE_STAGES.map((st) => f(R.toggle.stages[st]?.median))]);
  if (R.toggle.xdotool.stages) row(['xdotool (its start)', ...TOGGLE_STAGES.map((st) => f(R.toggle.xdotool.stages[st]?.median))]);
  lines.push('');
}
