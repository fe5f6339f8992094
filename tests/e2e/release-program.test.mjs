// The release program itself, not the test program: no control socket, so
// it is driven and read only as a user does, with X tools, the clipboard and
// the screen. It starts, a copy becomes a row, the panel shows the copy, the
// tray menu shows the studio again and its Exit ends the program.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { BUILD, makeProfile, popupMenuShown, profileEnv, sleep, trayIcon, waitFor, waitForTrayHost, windowInfo, x } from './harness.mjs';

const RELEASE = join(BUILD, 'bin', 'TervoxAIStudio');
const OCR = join(BUILD, 'bin', 'ocr');
const COPIED = 'Quarterly lease renewal';

const profile = makeProfile({ prefix: 'tervox-release-' });
const children = new Set();
const own = (child) => {
  children.add(child);
  child.once('exit', () => children.delete(child));
  return child;
};
after(() => {
  for (const c of children) c.kill('SIGKILL');
});

/** The program's top-level windows by title: the X window manager sees them by _NET_WM_PID. */
function windowsOf(pid) {
  let ids = [];
  try {
    ids = x('xdotool', ['search', '--pid', String(pid), '--name', '.']).split('\n').filter(Boolean);
  } catch {
    return [];
  }
  return ids.flatMap((id) => {
    try {
      return [{ id, title: x('xdotool', ['getwindowname', id]).trim(), ...windowInfo(id) }];
    } catch {
      return []; // gone meanwhile
    }
  });
}

const dbRows = (where) => {
  const dir = join(profile.data, 'ai.tervox.agent');
  const db = existsSync(dir) && readdirSync(dir).find((f) => f.endsWith('.db'));
  if (!db) return [];
  const out = execFileSync('sqlite3', ['-cmd', '.timeout 5000', '-json', join(dir, db), `SELECT id, type, value FROM history WHERE ${where}`], { encoding: 'utf8' });
  return out.trim() ? JSON.parse(out) : [];
};

/** What the program's own OCR tool reads on a window's screenshot. */
function readWindow(id) {
  const shot = join(profile.base, `shot-${Date.now()}.png`);
  execFileSync('import', ['-window', id, shot]);
  return JSON.parse(execFileSync(OCR, [shot], { encoding: 'utf8' })).content;
}

function chooseFromTrayMenu(icon, downs) {
  x('xdotool', ['mousemove', String(icon.x), String(icon.y), 'click', '3']);
  return waitFor(popupMenuShown, { what: 'the tray menu' }).then(() => x('xdotool', ['key', ...Array(downs).fill('Down'), 'Return']));
}

test('the release program keeps a copy, shows it in the panel, and the tray shows the studio and exits', { timeout: 400000 }, async () => {
  assert.ok(existsSync(RELEASE), `missing ${RELEASE}: build first`);
  own(spawn('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'pixel', '--width', '120', '--heighttype', 'pixel', '--height', '32', '--transparent', 'false'], { stdio: 'ignore' }));
  await waitForTrayHost();
  const app = own(spawn(RELEASE, [], { env: profileEnv(profile), stdio: ['ignore', 'pipe', 'pipe'] }));
  let log = '';
  app.stdout.on('data', (d) => (log += d));
  app.stderr.on('data', (d) => (log += d));
  const exited = new Promise((r) => app.once('exit', (code, signal) => r({ code, signal })));

  const studio = await waitFor(() => windowsOf(app.pid).find((w) => w.title.startsWith('Tervox AI Studio') && !w.title.endsWith('Agent') && w.mapped), {
    timeout: 90000,
    what: 'the studio window on screen',
  });
  // The studio's page sets the icon up once it has loaded: on a busy machine a while after the window shows.
  const icon = await waitFor(() => trayIcon(), { timeout: 120000, what: 'the icon in the tray host' });

  // Another program's copy, until the row is there: a copy made before the
  // program listens is not its to keep.
  let row;
  await waitFor(
    () => {
      execFileSync('xclip', ['-selection', 'clipboard'], { input: COPIED, stdio: ['pipe', 'ignore', 'ignore'] });
      row = dbRows(`value = '${COPIED}'`)[0];
      return row || waitFor(() => (row = dbRows(`value = '${COPIED}'`)[0]), { timeout: 3000 }).catch(() => false);
    },
    { timeout: 60000, what: 'the copy stored as a row' },
  );
  assert.equal(row.type, 'text');

  // The panel's shortcut is set a moment after the windows show: press until it maps.
  const panelWindow = () => windowsOf(app.pid).find((w) => w.title === 'Ruduru Rodaz');
  await waitFor(
    async () => {
      if (panelWindow()?.mapped) return true;
      x('xdotool', ['key', '--clearmodifiers', 'alt+v']);
      return waitFor(() => panelWindow()?.mapped, { timeout: 5000 }).catch(() => false);
    },
    { timeout: 60000, what: 'the panel shown by its shortcut' },
  );
  const seen = await waitFor(
    () => {
      const text = readWindow(panelWindow().id);
      return /lease\s+renewal/i.test(text) && text;
    },
    { timeout: 30000, interval: 500, what: 'the copy read on the panel' },
  );
  assert.match(seen, /Quarterly/i);

  // Closing the studio hides it; the tray's first item brings it back.
  x('wmctrl', ['-i', '-c', studio.id]);
  await waitFor(() => !windowInfo(studio.id).mapped, { what: 'the studio hidden' });
  await chooseFromTrayMenu(icon, 1);
  await waitFor(() => windowInfo(studio.id).mapped, { what: 'the studio shown from the tray menu' });

  await chooseFromTrayMenu(icon, 3);
  const gone = await Promise.race([exited, sleep(20000).then(() => null)]);
  assert.deepEqual(gone, { code: 0, signal: null }, log.slice(-2000));
  await waitFor(() => !trayIcon(), { what: 'the icon to leave the tray host' });
});
