// What an owner says of its copy, in the real program: a password manager's
// secret mark in the ways managers write it (looked at before anything else
// is asked for), an owner that copies again while it is read, the NUL that
// LibreOffice ends its HTML with, and an owner that leaves.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startApp, makeProfile, waitFor, sleep } from './harness.mjs';
import { clipboardKit, q } from './clipboardKit.mjs';

let app;
const profile = makeProfile();
const kit = clipboardKit('marks', () => profile);
const { work, scratch, dbFile, sql, waitRow, xclip, ownClipboard, xclipHeld } = kit;

const logs = join(profile.data, 'ai.tervox.agent', 'logs');
const logText = () => (existsSync(logs) ? readdirSync(logs).map((f) => readFileSync(join(logs, f), 'utf8')).join('') : '');
const errorsSince = (at) => logText().slice(at).split('\n').filter((l) => l.includes('[ERROR]'));
const rowsLike = (text) => sql(`SELECT * FROM history WHERE value LIKE ${q(`%${text}%`)} OR search LIKE ${q(`%${text}%`)}`);

// The list loads anew from the history, as after a filter change.
async function reloadList() {
  for (let i = 0; i < 2; i += 1) {
    await app.call('main', `document.querySelector('[data-testid="favorite-filter"]').click(); return true;`);
    await sleep(400);
  }
  await waitFor(() => app.call('main', `return document.querySelectorAll('[data-entry-id]').length > 0`), { what: 'the list back' });
}

before(async () => {
  app = await startApp({ profile });
  await waitFor(() => dbFile(), { what: 'history database', timeout: 20000 });
});
after(async () => {
  kit.end();
  await app?.stop();
});

const utf16le = (s) => Buffer.from(s, 'utf16le');
const HINTS = [
  ['secret, as KeePassXC writes it', 'secret'],
  ['Secret', 'Secret'],
  ['SECRET', 'SECRET'],
  ['a trailing NUL', 'secret\0'],
  ['a trailing newline', 'secret\n'],
  ['a leading blank', ' secret'],
  ['UTF-16 without a byte order mark', utf16le('secret')],
  ['UTF-16 with a byte order mark', Buffer.concat([Buffer.from([0xff, 0xfe]), utf16le('secret')])],
];

test('a copy marked secret in any of the ways managers write it is never asked for its content', async () => {
  for (const [i, [name, hint]] of HINTS.entries()) {
    const password = `S3cr3t-${i}-Court-Pa55`;
    const asked = join(work, `asked-${i}`);
    const logBefore = logText().length;
    await ownClipboard(
      [
        ['x-kde-passwordManagerHint', hint],
        ['UTF8_STRING', password],
        ['text/plain', password],
      ],
      { log: asked },
    );
    await waitFor(() => logText().slice(logBefore).includes('a copy marked as secret was not recorded'), { what: `the skip of ${name}` });
    xclip('UTF8_STRING', `after the mark ${i}`);
    await waitRow(`value = ${q(`after the mark ${i}`)}`, `the row after ${name}`);
    const requests = readFileSync(asked, 'utf8').trim().split('\n');
    assert.deepEqual(requests, ['TARGETS', 'x-kde-passwordManagerHint'], name);
    assert.deepEqual(rowsLike(password), [], name);
    assert.doesNotMatch(logText(), new RegExp(password), name);
  }
  const held = await app.invoke('main', 'plugin:mor-clipboard|held_changes');
  assert.deepEqual(held.value.changes, []);
});

test('the page is told a marked content is there and cannot read it', async () => {
  await ownClipboard([
    ['x-kde-passwordManagerHint', 'secret\n'],
    ['UTF8_STRING', 'hunter2-marked'],
  ]);
  assert.deepEqual(await app.invoke('main', 'plugin:mor-clipboard|is_marked', {}), { ok: true, value: true });
  const read = await app.invoke('main', 'plugin:mor-clipboard|read_text', {});
  assert.equal(read.ok, false);
  xclip('UTF8_STRING', 'plain again');
  await waitRow(`value = 'plain again'`, 'the plain row');
  assert.deepEqual(await app.invoke('main', 'plugin:mor-clipboard|is_marked', {}), { ok: true, value: false });
});

test('an owner that copies again after its first answer gives rows of one content each', async () => {
  // Whether a read meets the second copy mid-way depends on timing: a few rounds.
  for (let round = 0; round < 3; round += 1) {
    const first = [`<p>first <b>content ${round}</b></p>`, `first content ${round}`];
    const second = [`<p>second <b>content ${round}</b></p>`, `second content ${round}`];
    await ownClipboard(
      [
        ['text/html', first[0]],
        ['UTF8_STRING', first[1]],
      ],
      {
        then: [
          ['text/html', second[0]],
          ['UTF8_STRING', second[1]],
        ],
      },
    );
    await waitRow(`value = ${q(second[0])}`, `the second content of round ${round}`);
    await sleep(1000);
    const rows = sql(`SELECT value, search FROM history WHERE value LIKE '%content ${round}%' OR search LIKE '%content ${round}%'`);
    assert.ok(rows.length >= 1);
    for (const row of rows) assert.ok([first, second].some(([html, text]) => row.value === html && row.search === text), JSON.stringify(row));
  }
});

test('an HTML copy ending in a NUL, made again after the list reloads, stays one row', async () => {
  const html = '<html><body><p>Ends in a <b>NUL</b> byte</p></body></html>';
  xclip('text/html', `${html}\0`);
  const row = await waitRow(`value LIKE '%Ends in a%'`, 'the NUL-ended row');
  assert.deepEqual([row.type, row.value], ['html', html]);
  xclip('UTF8_STRING', 'between the two');
  await waitRow(`value = 'between the two'`, 'the row between');
  await reloadList();
  xclip('text/html', `${html}\0`);
  xclip('UTF8_STRING', 'after the second');
  await waitRow(`value = 'after the second'`, 'the row after');
  assert.equal(rowsLike('Ends in a').length, 1);
});

test('an owner that leaves empties the clipboard and logs no error', async () => {
  const logBefore = logText().length;
  const owner = xclipHeld('UTF8_STRING', 'owner about to leave');
  await waitRow(`value = 'owner about to leave'`, 'the row of the leaving owner');
  owner.kill();
  await new Promise((r) => owner.once('exit', r));
  xclip('UTF8_STRING', 'after the owner left');
  await waitRow(`value = 'after the owner left'`, 'the row after');
  await sleep(500);
  assert.deepEqual(errorsSince(logBefore), []);
});

// LibreOffice's own profile folder, and its window on the test display.
function startWriter(file) {
  const userDir = join(work, 'lo-profile');
  mkdirSync(userDir, { recursive: true });
  const p = spawn('soffice', [`-env:UserInstallation=file://${userDir}`, '--norestore', '--nologo', '--nofirststartwizard', '--writer', file], {
    stdio: 'ignore',
  });
  return p;
}

const writer = ['soffice', '/usr/lib/libreoffice/program/soffice'].some((p) => {
  try {
    execFileSync('sh', ['-c', `command -v ${p}`], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
});

test(
  'a LibreOffice Writer copy made again after the list reloads stays one row, and logs no error',
  { skip: writer ? false : 'libreoffice-writer is not installed', timeout: 240000 },
  async () => {
    const doc = join(work, 'lease.rtf');
    writeFileSync(doc, '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Writer lease {\\b signed} today\\par}');
    const lo = startWriter(doc);
    try {
      const wid = await waitFor(
        () => {
          try {
            return execFileSync('xdotool', ['search', '--name', 'lease.rtf'], { encoding: 'utf8' }).trim().split('\n')[0] || null;
          } catch {
            return null;
          }
        },
        { what: 'the Writer window', timeout: 180000, interval: 500 },
      );
      // Writer may still be loading when its window shows: the copy is made
      // again until Writer holds the clipboard.
      const writerHolds = () => {
        try {
          return execFileSync('xclip', ['-selection', 'clipboard', '-o', '-t', 'TARGETS'], { encoding: 'utf8', timeout: 5000 }).includes(
            'application/x-openoffice',
          );
        } catch {
          return false;
        }
      };
      const copy = () =>
        waitFor(
          async () => {
            execFileSync('xdotool', ['windowactivate', '--sync', wid], { stdio: 'ignore' });
            await sleep(500);
            execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+a'], { stdio: 'ignore' });
            await sleep(300);
            execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+c'], { stdio: 'ignore' });
            return waitFor(writerHolds, { what: 'Writer holding the clipboard', timeout: 5000 }).catch(() => false);
          },
          { what: 'a copy in Writer', timeout: 90000, interval: 1000 },
        );
      const logBefore = logText().length;
      const rows = () => sql(`SELECT id, type, value FROM history WHERE search LIKE 'Writer lease%'`);
      await copy();
      await waitFor(() => rows().length === 1, { what: 'the Writer row', timeout: 30000 });
      const [row] = rows();
      assert.equal(row.type, 'html');
      assert.ok(!row.value.endsWith('\0'), 'the stored HTML keeps no closing NUL');
      xclip('UTF8_STRING', 'between the Writer copies');
      await waitRow(`value = 'between the Writer copies'`, 'the row between');
      await reloadList();
      await copy();
      // Copies are taken in order: once a later one is a row, Writer's was taken.
      await sleep(2000);
      xclip('UTF8_STRING', 'after the Writer copies');
      await waitRow(`value = 'after the Writer copies'`, 'the row after');
      assert.deepEqual(rows().map((r) => r.id), [row.id]);
      assert.deepEqual(errorsSince(logBefore), []);
    } finally {
      lo.kill();
    }
  },
);
