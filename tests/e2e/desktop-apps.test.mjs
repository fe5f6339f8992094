// Alt+A and the paste in real programs, each started by its own command:
// a password manager's entry is never shown or sent, a terminal's command
// runs on while its selected text is captured, and a paste from the panel
// lands as the picked entry in a terminal (never the last mouse selection),
// in GIMP, in LibreOffice Writer and in a GTK text box, each read back.
// A case whose program is not installed is skipped, saying which.
import { test as nodeTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fixture, makeProfile, sleep, waitFor, windowInfo, x } from './harness.mjs';
import { startService, startSignedIn } from './studioKit.mjs';
import { clipboardKit, q } from './clipboardKit.mjs';
import { showPanel } from './panelKit.mjs';

const installed = (program) => spawnSync('sh', ['-c', `command -v ${program}`]).status === 0;
/** A case in `program`, skipped with the reason when it is not installed. */
const test = (name, program, fn) =>
  nodeTest(name, { timeout: 180000, skip: installed(program) ? false : `${program} is not installed` }, fn);

const PASSWORD = 'S3cr3t-Court-Pa55!';
const profile = makeProfile({
  store: {
    clipboardStore: { content: { autoPaste: 'single', copyPlain: false, pastePlain: false, ocr: false } },
    globalStore: { appearance: { language: 'en-US' } },
  },
});
const kit = clipboardKit('desktop-apps', () => profile);
const { work, sql, waitRow, xclip } = kit;

let service;
let app;
// How to stop each program a case started.
const programs = new Set();

/** Starts a program by its command and answers its window, found by `name` (a pattern). */
async function startProgram(command, args, name, { env = {}, input } = {}) {
  // A group of its own: LibreOffice's launcher leaves its real program behind, which goes with the group.
  const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: [input ? 'pipe' : 'ignore', 'ignore', 'ignore'], detached: true });
  if (input) child.stdin.end(input);
  programs.add(() => process.kill(-child.pid, 'SIGKILL'));
  const wid = await waitFor(() => {
    if (child.exitCode !== null && !spawnSync('pgrep', ['-g', String(child.pid)]).stdout.length) throw new Error(`${command} exited ${child.exitCode}`);
    const found = spawnSync('xdotool', ['search', '--onlyvisible', '--name', name], { encoding: 'utf8' }).stdout.trim().split('\n')[0];
    return found || null;
  }, { what: `the window of ${command}`, timeout: 90000 });
  return { child, wid };
}

const agentShown = async () => windowInfo(await app.xid('agent')).mapped;
const agentPage = () =>
  app.call('agent', `return {
    header: document.querySelector('.agent-window-title')?.innerText ?? null,
    preview: document.querySelector('.captured-preview')?.textContent ?? null,
    list: !!document.querySelector('[data-testid="agent-list"]'),
    noSelection: !!document.querySelector('[data-testid="no-selection"]'),
    text: document.body.innerText,
  }`);

/** Focuses a window as a click would, presses Alt+A, and answers what the agent window then shows. */
async function altAIn(wid) {
  x('xdotool', ['windowactivate', '--sync', String(wid)]);
  x('xdotool', ['key', '--clearmodifiers', 'alt+a']);
  await waitFor(agentShown, { what: 'the agent window shown by Alt+A' });
  const shown = await waitFor(async () => {
    const p = await agentPage();
    return (p.list || p.noSelection) && p;
  }, { what: 'the agent window drawn' });
  // Hidden again, as a click elsewhere would.
  x('xdotool', ['windowactivate', '--sync', String(wid)]);
  await waitFor(async () => !(await agentShown()), { what: 'the agent window hidden' });
  return shown;
}

/** Pastes the panel's top entry (the row `row`) into `wid`, from that window as a user does. */
async function pasteTopInto(wid, row) {
  await waitFor(() => app.call('main', `return document.querySelector('[data-entry-id]')?.dataset.entryId === ${JSON.stringify(row.id)}`), {
    what: 'the entry on top',
  });
  x('xdotool', ['windowactivate', '--sync', String(wid)]);
  const main = await showPanel(app);
  await waitFor(() => app.call('main', `return document.querySelector('[data-entry-id="${row.id}"]')?.dataset.active === 'true'`), {
    what: 'the entry active',
  });
  x('xdotool', ['windowactivate', '--sync', String(main)]);
  x('xdotool', ['key', 'Return']);
  await waitFor(() => !windowInfo(main).mapped, { what: 'the panel hidden by the paste' });
}

/** A terminal running `script` in bash, with no menu bar, so its first line is at its top. */
const terminal = (title, bashArgs) =>
  startProgram('xfce4-terminal', ['--disable-server', '--hide-menubar', '--hide-toolbar', '--hide-scrollbar', '--geometry=80x10+40+40', `--title=${title}`, '-x', 'bash', ...bashArgs], `^${title}$`);

before(async () => {
  service = await startService();
  service.addUser({ username: 'dana', password: 'dana-Pa55', token: 'tok-dana', user: { id: 4, username: 'dana', email: 'dana@firm.example', displayName: 'Dana' } });
  app = await startSignedIn({ service, username: 'dana', password: 'dana-Pa55', profile });
  await waitFor(() => app.call('agent', 'return window.__TERVOX_TEST__.authStore.isAuthenticated'), { what: 'the agent window signed in' });
  await waitFor(() => kit.dbFile(), { what: 'history database', timeout: 20000 });
});

after(async () => {
  for (const stop of programs) {
    try {
      stop();
    } catch {
      // already gone
    }
  }
  kit.end();
  await app?.stop();
  await service?.stop();
});

test('Alt+A on a KeePassXC entry shows no password, sends none and keeps none', 'keepassxc', async () => {
  const db = join(work, 'court.kdbx');
  execFileSync('keepassxc-cli', ['db-create', '-p', db], { input: 'db-pw\ndb-pw\n', stdio: ['pipe', 'ignore', 'ignore'] });
  execFileSync('keepassxc-cli', ['add', '-u', 'dana', '-p', db, 'Court'], { input: `db-pw\n${PASSWORD}\n`, stdio: ['pipe', 'ignore', 'ignore'] });
  const config = join(work, 'keepassxc');
  mkdirSync(config, { recursive: true });
  // Unlocked, the entry is selected: its copy key copies the password.
  const { wid } = await startProgram('keepassxc', ['--pw-stdin', db], 'court.kdbx - KeePassXC', {
    env: { XDG_CONFIG_HOME: config, XDG_CACHE_HOME: config },
    input: 'db-pw\n',
  });
  await sleep(1000);
  const requestsBefore = service.requests({ path: '/webhook/v2' }).length;

  for (const press of ['first', 'second']) {
    // The second press finds the password KeePassXC has also put on the selection.
    const shown = await altAIn(wid);
    assert.equal(shown.noSelection, true, `${press}: the no-selection page`);
    assert.equal(shown.list, false, press);
    assert.ok(!shown.text.includes(PASSWORD), `${press}: no password in the agent window: ${shown.header}`);
  }
  assert.equal(service.requests({ path: '/webhook/v2' }).length, requestsBefore, 'nothing sent to the service');
  assert.ok(!JSON.stringify(service.requests({})).includes(PASSWORD), 'the password in no request');
  assert.equal(sql(`SELECT COUNT(*) AS n FROM history WHERE value LIKE ${q(`%${PASSWORD}%`)} OR search LIKE ${q(`%${PASSWORD}%`)}`)[0].n, 0, 'no row');
  assert.ok(!(app.stdout + app.stderr).includes(PASSWORD), 'the password in no log line');
});

test('Alt+A in a terminal takes its selected text and the running command runs on', 'xfce4-terminal', async () => {
  const LINE = 'LEASE CLAUSE SEVEN APPLIES';
  const finished = join(work, 'finished');
  const { wid } = await terminal('tvx-running', ['--norc', '--noprofile', '-c', `printf '%s\\n' '${LINE}'; sleep 4; echo done > ${finished}; sleep 60`]);
  const w = windowInfo(wid);
  // A triple click selects the first line: the terminal then owns the selection.
  x('xdotool', ['mousemove', '--sync', String(w.x + 60), String(w.y + 8)]);
  x('xdotool', ['click', '--repeat', '3', '--delay', '60', '1']);
  await waitFor(() => x('xclip', ['-o', '-selection', 'primary']).includes(LINE), { what: 'the line selected' });

  const shown = await altAIn(wid);
  assert.equal(shown.list, true, 'the agent list under the captured line');
  assert.match(shown.preview ?? '', new RegExp(LINE.slice(0, 20)));
  await waitFor(() => existsSync(finished), { what: 'the command run to its end', timeout: 10000 });
});

test('a paste from the panel into a terminal gives the picked entry, never the last mouse selection', 'xfce4-terminal', async () => {
  const out = join(work, 'picked');
  const ran = join(work, 'ran');
  const rc = join(work, 'bashrc');
  // With bracketed paste off a pasted line ending in a newline runs at once.
  writeFileSync(rc, `bind 'set enable-bracketed-paste off'\nPS1='$ '\n`);
  const { wid } = await terminal('tvx-paste', ['--noprofile', '--rcfile', rc, '-i']);
  const ENTRY = `echo picked > ${out}`;
  xclip('UTF8_STRING', ENTRY);
  const row = await waitRow(`value = ${q(ENTRY)}`, 'the entry to paste');
  // The last mouse selection anywhere: a command with its newline.
  execFileSync('xclip', ['-selection', 'primary', '-i'], { input: `touch ${ran}\n`, stdio: ['pipe', 'ignore', 'ignore'] });

  await pasteTopInto(wid, row);
  await sleep(1500);
  assert.equal(existsSync(ran), false, 'the mouse selection did not run');
  assert.equal(existsSync(out), false, 'the pasted entry waits for Enter');
  x('xdotool', ['windowactivate', '--sync', String(wid)]);
  x('xdotool', ['key', 'Return']);
  await waitFor(() => existsSync(out) && readFileSync(out, 'utf8') === 'picked\n', { what: 'the picked entry run by Enter' });
  assert.equal(existsSync(ran), false);
});

test('a paste from the panel into GIMP pastes the picked image', 'gimp', async () => {
  const canvas = join(work, 'canvas.png');
  const stamp = join(work, 'stamp.png');
  execFileSync('convert', ['-size', '120x90', 'xc:white', canvas]);
  execFileSync('convert', ['-size', '37x23', 'xc:#3060b0', stamp]);
  const config = join(work, 'gimp');
  mkdirSync(config, { recursive: true });
  const { wid } = await startProgram('gimp', ['-n', '-d', '-f', '-s', '--no-shm', canvas], '^\\[canvas\\].*1 layer', {
    env: { GIMP2_DIRECTORY: config },
  });
  xclip('image/png', readFileSync(stamp));
  const row = await waitRow(`type = 'image' AND width = 37`, 'the image row');
  await pasteTopInto(wid, row);
  // GIMP names what the image holds in its title: the pasted layer beside the canvas.
  await waitFor(() => /^\*\[canvas\].*2 layers/.test(windowInfo(wid).title ?? x('xprop', ['-id', String(wid), 'WM_NAME'])), {
    what: 'the image pasted as a new layer',
  });
});

test('a paste from the panel into LibreOffice Writer gives the picked entry', 'soffice', async () => {
  const user = join(work, 'lo');
  mkdirSync(join(user, 'user'), { recursive: true });
  // No tip dialog over the document on a first start.
  writeFileSync(join(user, 'user', 'registrymodifications.xcu'), `<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
`);
  const { wid } = await startProgram('soffice', [`-env:UserInstallation=file://${user}`, '--norestore', '--nologo', '--writer'], 'LibreOffice Writer');
  await sleep(2000);
  const ENTRY = 'Writer gets clause 12 — סעיף 12';
  xclip('UTF8_STRING', ENTRY);
  const row = await waitRow(`value = ${q(ENTRY)}`, 'the entry to paste');
  await pasteTopInto(wid, row);
  // Read back: Writer copies its whole text.
  await waitFor(() => {
    x('xdotool', ['windowactivate', '--sync', String(wid)]);
    x('xdotool', ['key', '--clearmodifiers', 'ctrl+a', 'ctrl+c']);
    return x('xclip', ['-o', '-selection', 'clipboard', '-t', 'UTF8_STRING']).trim() === ENTRY;
  }, { what: 'the entry in the document', interval: 1000 });
});

test('a paste from the panel into a GTK text box gives the picked entry', 'xdotool', async () => {
  const box = spawn(fixture('gtk-box'), [], { stdio: ['ignore', 'pipe', 'inherit'] });
  programs.add(() => box.kill('SIGKILL'));
  let out = '';
  box.stdout.on('data', (d) => (out += d));
  const wid = await waitFor(() => out.match(/READY (\d+)/)?.[1], { what: 'the GTK box' });
  const ENTRY = 'GTK box gets clause 3 — סעיף 3';
  xclip('UTF8_STRING', ENTRY);
  const row = await waitRow(`value = ${q(ENTRY)}`, 'the entry to paste');
  await pasteTopInto(wid, row);
  const hex = Buffer.from(ENTRY).toString('hex');
  await waitFor(() => out.includes(`TEXT ${hex}\n`), { what: 'the entry in the box' });
});
