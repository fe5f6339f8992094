// What the clipboard tests share: another program's copies (xclip, or the
// test owner with several targets at once) and the history database as the
// sqlite3 tool reads it.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, existsSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { waitFor, fixture } from './harness.mjs';
import { openNotice } from './panelKit.mjs';

// Lets `xclip` wait between its looks at the clipboard without a timer.
const pause = new Int32Array(new SharedArrayBuffer(4));

/** Quotes a text as an SQL literal. */
export const q = (s) => `'${String(s).replaceAll("'", "''")}'`;

/** Whether a writer gets the database at once. */
export function canWrite(file) {
  try {
    execFileSync('sqlite3', ['-cmd', '.timeout 0', file, 'BEGIN IMMEDIATE; ROLLBACK;'], { stdio: 'pipe' });
    return true;
  } catch {
    return false;
  }
}

/** Waits until the "main" window shows the clipboard panel's list. */
export const panelUp = (app) =>
  waitFor(() => app.call('main', `return !!document.querySelector('[data-testid="history-list"]')`).catch(() => false), {
    what: 'the clipboard panel',
    timeout: 90000,
  });

/** A notice of the panel by its test id: its text and count, or null while it is not shown. */
export const notice = (app, id) =>
  app.call('main', `${openNotice(`[data-testid="${id}"]`)} return n ? { text: n.innerText, count: Number(n.dataset.count) } : null`);

/** Another program holds the write lock of the database `file` until `release()`. */
export async function lockHistory(file) {
  const holder = spawn('sqlite3', [file], { stdio: ['pipe', 'ignore', 'ignore'] });
  holder.stdin.write('BEGIN EXCLUSIVE;\n');
  await waitFor(() => !canWrite(file), { what: 'the other program holding the lock' });
  return async () => {
    holder.stdin.end('COMMIT;\n');
    await new Promise((r) => holder.once('exit', r));
  };
}

/**
 * One test file's kit: its scratch folder, the owners it started (ended by
 * `end()`), and the database of the profile that `profile()` answers.
 */
export function clipboardKit(name, profile) {
  const work = mkdtempSync(join(tmpdir(), `tervox-${name}-`));
  const owners = new Set();
  let owner;

  const scratch = (prefix, data) => {
    const file = join(work, `${prefix}-${Date.now()}-${Math.random().toString(16).slice(2)}`);
    writeFileSync(file, data);
    return file;
  };

  const dbFile = () => {
    const dir = join(profile().data, 'ai.tervox.agent');
    const db = existsSync(dir) && readdirSync(dir).find((f) => f.endsWith('.db'));
    if (!db) throw new Error('no history database yet');
    return join(dir, db);
  };

  /** Rows of a query, read with the sqlite3 command-line tool. */
  const sql = (query) => {
    const out = execFileSync('sqlite3', ['-cmd', '.timeout 5000', '-json', dbFile(), query], {
      encoding: 'utf8',
      maxBuffer: 64 * 1024 * 1024,
    });
    return out.trim() ? JSON.parse(out) : [];
  };

  const waitRow = (where, what, timeout = 15000) => waitFor(() => sql(`SELECT * FROM history WHERE ${where}`)[0], { what, timeout });

  /**
   * Copies like another program: xclip owns CLIPBOARD with one target.
   * Answers once the clipboard gives the copy back. xclip's first process
   * exits before the child it leaves behind has taken the clipboard, so the
   * exit alone proves nothing: on a loaded machine one copy's child can take
   * the clipboard after the next copy's, and the copies change places before
   * the program sees either.
   */
  const xclip = (target, data) => {
    execFileSync('xclip', ['-selection', 'clipboard', '-t', target, '-i', scratch('clip', data)], { stdio: 'ignore' });
    const copied = Buffer.from(data);
    // Bounds, not speed checks: a copy never owned fails its test here. A
    // look that gets no answer is ended and made again: one at a 60 MB copy
    // was seen to wait for ever while the program read the same copy.
    const deadline = Date.now() + 90000;
    for (;;) {
      let held = null;
      try {
        held = execFileSync('xclip', ['-o', '-selection', 'clipboard', '-t', target], {
          stdio: ['ignore', 'pipe', 'ignore'],
          maxBuffer: 256 * 1024 * 1024,
          timeout: 10000,
          killSignal: 'SIGKILL',
        });
      } catch {
        // Nobody owns the clipboard yet, or the look was ended.
      }
      if (held && copied.equals(held)) return;
      if (Date.now() > deadline) throw new Error(`xclip never owned the clipboard with its ${target} copy`);
      Atomics.wait(pause, 0, 0, 20);
    }
  };

  /**
   * Offers several targets at once, as a browser or a mail program does;
   * answers once the owner holds the clipboard. It leaves when the next copy
   * takes the clipboard over. `then`: the pairs it copies next, once it has
   * answered its first targets; `log`: a file where it notes each target
   * asked for.
   */
  const ownClipboard = async (pairs, { then, log } = {}) => {
    owner ??= fixture('clip-owner');
    const files = (list) => list.flatMap(([t, data]) => [t, scratch('own', data)]);
    const args = [...files(pairs), ...(then ? ['--then', ...files(then)] : [])];
    const env = log ? { ...process.env, CLIP_OWNER_LOG: log } : process.env;
    const p = spawn(owner, args, { stdio: ['ignore', 'pipe', 'inherit'], env });
    owners.add(p);
    p.once('exit', () => owners.delete(p));
    await new Promise((r, j) => {
      p.stdout.once('data', r);
      p.once('exit', (c) => j(new Error(`clip-owner exited ${c}`)));
    });
    return p;
  };

  /** Copies with xclip kept in the foreground, owning CLIPBOARD until the next copy. */
  const xclipHeld = (target, data) => {
    const p = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-t', target, '-i', scratch('held', data)], { stdio: 'ignore' });
    owners.add(p);
    p.once('exit', () => owners.delete(p));
    return p;
  };

  /**
   * The window of fixtures/paste-target, which reads the clipboard as a
   * pasting application does when it gets its paste key. `mark()` is a place
   * in its report; `paste(mark)` answers the first paste after it: the
   * targets offered, the data of each rich one and the UTF-8 text (null when
   * none was given); `keys(mark)` the keys it got since.
   */
  const pasteTarget = async () => {
    const p = spawn(fixture('paste-target'), [], { stdio: ['ignore', 'pipe', 'inherit'] });
    owners.add(p);
    p.once('exit', () => owners.delete(p));
    let out = '';
    p.stdout.on('data', (d) => (out += d));
    const wid = await waitFor(() => out.match(/READY (\d+)/)?.[1], { what: 'the paste target' });
    const linesSince = (mark) => out.slice(mark).split('\n');
    const paste = (mark, timeout = 15000) =>
      waitFor(() => {
        const lines = linesSince(mark);
        const end = lines.findIndex((l) => /^PASTE( |-FAILED)/.test(l));
        if (end < 0) return null;
        const got = { targets: [], data: {}, text: null };
        for (const l of lines.slice(0, end + 1)) {
          const [kind, a, b] = l.split(' ');
          if (kind === 'TARGETS') got.targets = l.split(' ').slice(1);
          else if (kind === 'DATA') got.data[a] = Buffer.from(b ?? '', 'hex');
          else if (kind === 'PASTE') got.text = Buffer.from(a ?? '', 'hex').toString();
        }
        return got;
      }, { what: 'a paste into the target', timeout });
    const keys = (mark) => linesSince(mark).filter((l) => l.startsWith('KEY '));
    return { wid, mark: () => out.length, paste, keys };
  };

  const end = () => {
    for (const p of owners) p.kill();
  };

  return { work, scratch, dbFile, sql, waitRow, xclip, ownClipboard, xclipHeld, pasteTarget, end };
}
