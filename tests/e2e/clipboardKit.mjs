// What the clipboard tests share: another program's copies (xclip, or the
// test owner with several targets at once) and the history database as the
// sqlite3 tool reads it.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, existsSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { waitFor, fixture } from './harness.mjs';

/** Quotes a text as an SQL literal. */
export const q = (s) => `'${String(s).replaceAll("'", "''")}'`;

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

  /** Copies like another program: xclip owns CLIPBOARD with one target. */
  const xclip = (target, data) => {
    execFileSync('xclip', ['-selection', 'clipboard', '-t', target, '-i', scratch('clip', data)], { stdio: 'ignore' });
  };

  /**
   * Offers several targets at once, as a browser or a mail program does;
   * answers once the owner holds the clipboard. It leaves when the next copy
   * takes the clipboard over.
   */
  const ownClipboard = async (pairs) => {
    owner ??= fixture('clip-owner');
    const args = pairs.flatMap(([t, data]) => [t, scratch('own', data)]);
    const p = spawn(owner, args, { stdio: ['ignore', 'pipe', 'inherit'] });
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

  const end = () => {
    for (const p of owners) p.kill();
  };

  return { work, dbFile, sql, waitRow, xclip, ownClipboard, xclipHeld, end };
}
