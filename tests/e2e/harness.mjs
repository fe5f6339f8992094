// Drives the real program under the current X display: starts the test build
// with fresh per-user folders, talks to its control socket, reads its windows
// with X tools, and stops it.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, chmodSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import net from 'node:net';

const ROOT = resolve(new URL('../..', import.meta.url).pathname);
export const BUILD = process.env.TERVOX_BUILD || join(ROOT, 'build');
export const BIN = join(BUILD, 'bin', 'TervoxAIStudio-test');
/** A stand-in program of tests/e2e/fixtures, as the build made it. */
export const fixture = (name) => join(BUILD, 'fixtures', name);

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function waitFor(fn, { timeout = 15000, interval = 100, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    try {
      last = await fn();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    await sleep(interval);
  }
  throw new Error(`timed out waiting for ${what}: ${last instanceof Error ? last.message : JSON.stringify(last)}`);
}

export function x(cmd, args) {
  return execFileSync(cmd, cmd === 'xdotool' ? realMove(args) : args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

// `mousemove --sync` waits for the pointer to move: about 15 s when it is
// already at the point. Then it steps off by a pixel first, so the move is a
// real one: a page that was shown again under a still pointer learns where
// the pointer is only from a motion.
function realMove(args) {
  if (args[0] !== 'mousemove' || args[1] !== '--sync') return args;
  const at = execFileSync('xdotool', ['getmouselocation', '--shell'], { encoding: 'utf8' });
  const [, px] = at.match(/^X=(\d+)$/m) ?? [];
  const [, py] = at.match(/^Y=(\d+)$/m) ?? [];
  if (px === String(args[2]) && py === String(args[3])) {
    execFileSync('xdotool', ['mousemove', '--sync', String(Number(px) > 0 ? Number(px) - 1 : 1), py]);
  }
  return args;
}

/**
 * Fresh per-user folders, shared by every start of one test; with `home`, a
 * home folder of its own too; `store` is written as the program's settings file.
 */
export function makeProfile({ prefix = 'tervox-e2e-', home = false, store } = {}) {
  const base = mkdtempSync(join(tmpdir(), prefix));
  const dirs = {
    base,
    data: join(base, 'data'),
    config: join(base, 'config'),
    cache: join(base, 'cache'),
    runtime: join(base, 'runtime'),
    ...(home ? { home: join(base, 'home') } : {}),
  };
  for (const d of Object.values(dirs)) mkdirSync(d, { recursive: true });
  chmodSync(dirs.runtime, 0o700);
  if (store) {
    mkdirSync(join(dirs.data, 'ai.tervox.agent'), { recursive: true });
    writeFileSync(join(dirs.data, 'ai.tervox.agent', '.store.json'), JSON.stringify(store));
  }
  return dirs;
}

/** The file where the test program writes "open <uri>" and "show <uri>" lines. */
export const openedLog = (profile) => join(profile.base, 'opened.log');

/** What the program handed to the desktop so far, as [what, uri] pairs. */
export function openedItems(profile) {
  const file = openedLog(profile);
  if (!existsSync(file)) return [];
  return readFileSync(file, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((l) => [l.slice(0, l.indexOf(' ')), l.slice(l.indexOf(' ') + 1)]);
}

export function profileEnv(profile, extra = {}) {
  return {
    ...process.env,
    ...(profile.home ? { HOME: profile.home } : {}),
    XDG_DATA_HOME: profile.data,
    XDG_CONFIG_HOME: profile.config,
    XDG_CACHE_HOME: profile.cache,
    XDG_RUNTIME_DIR: profile.runtime,
    // What the program would hand to the desktop (a folder, a file, a link)
    // is written here instead: a test run never opens the desktop's programs.
    TERVOX_TEST_OPENED: openedLog(profile),
    ...extra,
  };
}

/**
 * One connection to the control socket kept open: requests are answered in
 * the order sent, with no connection set up for each. `onStall` is told when
 * a request goes unanswered for `timeoutMs`.
 */
export class ControlConnection {
  constructor(path, { timeoutMs = 20000 } = {}) {
    this.path = path;
    this.timeoutMs = timeoutMs;
    this.queue = [];
    this.buf = '';
    this.onStall = null;
  }

  connect() {
    return new Promise((res, rej) => {
      const s = net.createConnection(this.path);
      s.once('error', rej);
      s.once('connect', () => {
        s.removeListener('error', rej);
        s.on('error', () => {});
        this.sock = s;
        s.on('data', (d) => {
          this.buf += d;
          let nl;
          while ((nl = this.buf.indexOf('\n')) >= 0) {
            const line = this.buf.slice(0, nl);
            this.buf = this.buf.slice(nl + 1);
            const q = this.queue.shift();
            if (!q) continue;
            clearTimeout(q.timer);
            const r = JSON.parse(line);
            if (r.ok) q.res(r.value);
            else q.rej(new Error(r.error));
          }
        });
        res(this);
      });
    });
  }

  request(req) {
    return new Promise((res, rej) => {
      const timer = setTimeout(() => {
        rej(new Error(`control request timed out: ${JSON.stringify(req).slice(0, 120)}`));
        this.onStall?.();
      }, this.timeoutMs);
      this.queue.push({ res, rej, timer });
      this.sock.write(JSON.stringify(req) + '\n');
    });
  }

  call(label, body) {
    return this.request({ op: 'call', label, body });
  }

  close() {
    this.sock?.destroy();
  }
}

export class RunningApp {
  constructor(child, socket, profile) {
    this.child = child;
    this.socket = socket;
    this.profile = profile;
    this.stdout = '';
    this.stderr = '';
    this.exited = null;
    this.stopping = false;
    child.stdout.on('data', (d) => (this.stdout += d));
    child.stderr.on('data', (d) => (this.stderr += d));
    this.exitPromise = new Promise((r) =>
      child.on('exit', (code, signal) => {
        this.exited = { code, signal };
        r(this.exited);
      }),
    );
  }

  request(req) {
    return new Promise((resolvePromise, reject) => {
      const s = net.createConnection(this.socket);
      let buf = '';
      const timer = setTimeout(() => {
        s.destroy();
        reject(new Error(`control request timed out: ${JSON.stringify(req).slice(0, 200)}`));
      }, 20000);
      s.on('error', (e) => {
        clearTimeout(timer);
        reject(e);
      });
      s.on('data', (d) => {
        buf += d;
        const nl = buf.indexOf('\n');
        if (nl >= 0) {
          clearTimeout(timer);
          s.end();
          const r = JSON.parse(buf.slice(0, nl));
          if (r.ok) resolvePromise(r.value);
          else reject(new Error(r.error));
        }
      });
      s.write(JSON.stringify(req) + '\n');
    });
  }

  /** Runs `body` as an async function in the page of window `label`; answers its JSON value. */
  call(label, body) {
    return this.request({ op: 'call', label, body });
  }

  /** Invokes a native command from the page of `label`: {ok, value} or {ok:false, error}. */
  invoke(label, cmd, args = {}) {
    return this.call(
      label,
      `try { return {ok: true, value: await window.__TERVOX_IPC__.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)})}; }
       catch (e) { return {ok: false, error: String(e)}; }`,
    );
  }

  windows() {
    return this.request({ op: 'windows' });
  }

  async xid(label) {
    const w = (await this.windows()).find((w) => w.label === label);
    return w ? w.xid : 0;
  }

  /** A control connection of its own, kept open (see ControlConnection). */
  connect(options) {
    return new ControlConnection(this.socket, options).connect();
  }

  async stop() {
    this.stopping = true;
    if (this.exited) return this.exited;
    try {
      await this.request({ op: 'exit', code: 0 });
    } catch {
      /* already gone */
    }
    const t = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    const r = await this.exitPromise;
    clearTimeout(t);
    await this.ownService?.stop();
    return r;
  }
}

/**
 * Starts the test program; with `service` (a test service) every address of
 * the maker points at it. `wrap` is a command that runs the program, such as
 * one that takes rights away from it (it must end by running its arguments).
 */
export async function startApp({ profile = makeProfile(), env = {}, args = [], waitReady = true, service, wrap = [] } = {}) {
  if (!existsSync(BIN)) throw new Error(`missing ${BIN}: build first`);
  const socket = join(profile.base, `control-${Date.now()}-${Math.random().toString(16).slice(2)}.sock`);
  const serviceEnv = service ? { TERVOX_TEST_SERVICE_URL: service.url } : {};
  const [program, ...programArgs] = [...wrap, BIN, ...args];
  const child = spawn(program, programArgs, {
    env: profileEnv(profile, { TERVOX_TEST_CONTROL: socket, ...serviceEnv, ...env }),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const app = new RunningApp(child, socket, profile);
  if (!waitReady) return app;
  // A program that never got ready would keep the test file from ending.
  const ready = waitFor(
    async () => {
      if (app.exited) throw new Error(`program exited ${JSON.stringify(app.exited)}: ${app.stderr}`);
      const ws = await app.windows();
      if (ws.length !== 3 || ws.some((w) => !w.xid)) return false;
      for (const w of ws) {
        const state = await app.call(w.label, 'return document.readyState + "|" + !!document.querySelector("#root > *")');
        if (state !== 'complete|true') return false;
      }
      return true;
    },
    // A bound, not a speed check: on a busy machine the three pages take a while.
    { timeout: 90000, what: 'three windows with their pages rendered' },
  );
  await ready.catch((e) => {
    child.kill('SIGKILL');
    throw e;
  });
  return app;
}

/** X window facts from xwininfo/xprop. */
export function windowInfo(xid) {
  const info = x('xwininfo', ['-id', String(xid)]);
  const get = (re) => (info.match(re) || [])[1];
  const props = x('xprop', ['-id', String(xid)]);
  return {
    mapped: get(/Map State:\s+(\w+)/) === 'IsViewable',
    width: Number(get(/Width:\s+(\d+)/)),
    height: Number(get(/Height:\s+(\d+)/)),
    x: Number(get(/Absolute upper-left X:\s+(-?\d+)/)),
    y: Number(get(/Absolute upper-left Y:\s+(-?\d+)/)),
    title: (props.match(/_NET_WM_NAME\(UTF8_STRING\) = "(.*)"/) || [])[1],
    minSize: (() => {
      const m = props.match(/program specified minimum size: (\d+) by (\d+)/);
      return m ? { width: Number(m[1]), height: Number(m[2]) } : null;
    })(),
    state: (props.match(/_NET_WM_STATE\(ATOM\) = (.*)/) || [])[1] || '',
    pid: Number((props.match(/_NET_WM_PID\(CARDINAL\) = (\d+)/) || [])[1]),
  };
}

/** True while a popup menu (a context or tray menu) is on screen. */
export function popupMenuShown() {
  const ids = [...x('xwininfo', ['-root', '-children']).matchAll(/^\s+(0x[0-9a-f]+)/gm)].map((m) => m[1]);
  return ids.some((id) => {
    try {
      return x('xprop', ['-id', id, '_NET_WM_WINDOW_TYPE']).includes('_NET_WM_WINDOW_TYPE_POPUP_MENU') && windowInfo(id).mapped;
    } catch {
      return false; // gone meanwhile
    }
  });
}

/** Resolves once a tray host (trayer) shows its panel. */
export function waitForTrayHost() {
  return waitFor(() => x('xdotool', ['search', '--onlyvisible', '--class', 'trayer']).trim() !== '', { what: 'the tray host' });
}

/** The centre of the icon embedded in the tray host (the mapped window deepest in its panel), or null. */
export function trayIcon() {
  const host = x('xwininfo', ['-root', '-tree']).split('\n').find((l) => /"panel": \("panel" "trayer"\)/.test(l));
  if (!host) return null;
  const lines = x('xwininfo', ['-tree', '-id', host.trim().split(/\s+/)[0]]).split('\n');
  const kids = lines.filter((l) => /^\s+0x[0-9a-f]+/.test(l)).map((l) => l.trim().split(/\s+/)[0]);
  const mapped = kids.map((id) => ({ id, info: x('xwininfo', ['-id', id]) }))
    .filter((k) => /Map State: IsViewable/.test(k.info) && Number((k.info.match(/Width:\s+(\d+)/) || [])[1]) > 1);
  if (!mapped.length) return null;
  const { id, info } = mapped[mapped.length - 1];
  const get = (re) => Number((info.match(re) || [])[1]);
  return {
    id,
    x: get(/Absolute upper-left X:\s+(-?\d+)/) + Math.floor(get(/Width:\s+(\d+)/) / 2),
    y: get(/Absolute upper-left Y:\s+(-?\d+)/) + Math.floor(get(/Height:\s+(\d+)/) / 2),
  };
}

/** Resident memory of the program's largest web process, in MB. */
export function webProcessMb(app) {
  const rows = x('ps', ['-e', '-o', 'pid=,ppid=,rss=,comm='])
    .trim()
    .split('\n')
    .map((l) => l.trim().split(/\s+/))
    .filter(([, ppid, , comm]) => Number(ppid) === app.child.pid && /WebKitWebProc/.test(comm ?? ''));
  return Math.max(0, ...rows.map(([, , rss]) => Number(rss) / 1024));
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
/** The CRC-32 that zip and PNG files carry. */
export function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

/** Process ids of the program's page processes. */
export function pageProcesses(app) {
  try {
    return execFileSync('pgrep', ['-P', String(app.child.pid), '-f', 'WebKitWebProcess'], { encoding: 'utf8' })
      .split('\n')
      .filter(Boolean)
      .map(Number);
  } catch {
    return []; // pgrep found none
  }
}

/** CPU time of a process in clock ticks, 0 once it is gone. */
export function cpuTicks(pid) {
  try {
    const st = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const f = st.slice(st.lastIndexOf(')') + 2).split(' ');
    return Number(f[11]) + Number(f[12]);
  } catch {
    return 0;
  }
}

/** The page process that runs a window's page: the one that works while that page spins. */
export async function pageProcessOf(app, label) {
  const spin = `const end = performance.now() + 700; while (performance.now() < end) {} return true;`;
  return waitFor(
    async () => {
      const pids = pageProcesses(app);
      const before = pids.map(cpuTicks);
      await app.call(label, spin);
      const grew = pids.map((p, i) => cpuTicks(p) - before[i]);
      const most = Math.max(...grew);
      // Only when no other page process worked nearly as much meanwhile (one still starting up).
      return grew.filter((g) => g * 2 > most).length === 1 && pids[grew.indexOf(most)];
    },
    { what: `the page process of ${label}` },
  );
}

/**
 * Page text that defines `listFilled(list)` and `scrollList(list, top)`: the
 * history list renders only the cards in view, a scroll's cards come a frame
 * or more after it, and a hidden page does not follow its scroll at all.
 * `scrollList` scrolls (with `top` null it only waits) and resolves once the
 * rendered cards cover the list's view at its new place.
 */
export const SCROLL_LIST = `
  const listFilled = (list) => {
    const view = list.getBoundingClientRect();
    const rows = [...list.querySelectorAll('[data-entry-id]')].map((e) => e.getBoundingClientRect()).sort((a, b) => a.top - b.top);
    // A list with fewer cards than fill its view ends at its last card (none drawn yet: not filled).
    const short = list.scrollHeight <= list.clientHeight;
    const end = short
      ? (rows.length ? rows[rows.length - 1].bottom : Infinity)
      : Math.min(view.bottom, view.top + list.scrollHeight - list.scrollTop) - 1;
    let covered = view.top + 1;
    // Rows stand 12 pixels apart.
    for (const r of rows) if (r.top <= covered + 13 && r.bottom > covered) covered = r.bottom;
    return covered + 13 >= end;
  };
  const scrollList = async (list, top) => {
    if (top !== null) list.scrollTop = top;
    for (let end = Date.now() + 10000; Date.now() < end; ) {
      await new Promise((r) => setTimeout(r, 16));
      if (listFilled(list)) return true;
    }
    throw new Error('the list did not render its cards at ' + list.scrollTop + ' (a hidden page does not follow its scroll)');
  };`;

/**
 * Resolves once the page of `label` has no running animation or transition
 * that ends (spinners run forever) and has drawn a frame since: what a
 * measurement or a screenshot of a dialog or panel that slides in waits for.
 */
export function pageAtRest(app, label = 'preference') {
  return app.call(label, `
    const moving = () => document.getAnimations().some((a) => a.playState === 'running' && a.effect?.getComputedTiming().endTime !== Infinity);
    for (let end = Date.now() + 10000; moving(); ) {
      if (Date.now() > end) throw new Error('the page kept moving');
      await new Promise((r) => setTimeout(r, 16));
    }
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    return true;`);
}
