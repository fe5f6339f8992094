// Pictures in the history, in the real program: pictures that differ
// anywhere, in the low bits of 16-bit samples too, keep files of their own; a
// row stored under a name an older version gave stays one row when its
// picture comes back; and a picture that cannot be saved is said in the panel.
import { test as nodeTest, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, rmSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeProfile, startApp, waitFor, x } from './harness.mjs';
import { clipboardKit, q } from './clipboardKit.mjs';

const test = (name, fn) => nodeTest(name, { timeout: 180000 }, fn);

const APP_ID = 'ai.tervox.agent';
const DB_NAME = 'Tervox AI Studio.db';
const dataDir = (profile) => join(profile.data, APP_ID);
const imagesDir = (profile) => join(dataDir(profile), 'images');

let current;
const kit = clipboardKit('image-names', () => current);
const { sql, xclip, work, waitRow } = kit;
after(() => kit.end());

async function withApp(profile, fn) {
  current = profile;
  const app = await startApp({ profile });
  try {
    await waitFor(() => kit.dbFile(), { what: 'the history database', timeout: 30000 });
    await fn(app);
  } finally {
    await app.stop();
  }
}

/** A picture of one colour made by ImageMagick, written as `format`. */
function picture(name, size, colour, format = 'PNG32') {
  const file = join(work, `${name}-${Date.now()}.png`);
  execFileSync('convert', ['-size', size, `xc:${colour}`, '-depth', format === 'PNG48' ? '16' : '8', `${format}:${file}`]);
  return file;
}

const imageRows = () => sql(`SELECT id, value, width, height FROM history WHERE type = 'image' ORDER BY rowid`);

/** A text copied after the pictures, waited for: every change before it has been taken. */
async function copyAfter(tag) {
  xclip('UTF8_STRING', tag);
  await waitRow(`value = ${q(tag)}`, `the row of "${tag}"`, 30000);
}

const notice = (app, id) =>
  app.call('main', `const n = document.querySelector('[data-testid="${id}"]'); return n ? { text: n.innerText, count: Number(n.dataset.count) } : null`);

test('two 16-bit pictures that differ only below 8 bits: two rows, each with a file of its own picture', async () => {
  await withApp(makeProfile(), async () => {
    // Red 0x1234 and 0x1235: one 8-bit picture, two 16-bit ones.
    const reds = [0x1234, 0x1235];
    for (const [i, red] of reds.entries()) {
      xclip('image/png', readFileSync(picture(`deep-${i}`, '24x12', `#${red.toString(16).padStart(4, '0')}56789abc`, 'PNG48')));
      await waitFor(() => imageRows().length === i + 1, { what: `image row ${i + 1}`, timeout: 30000 });
    }
    const rows = imageRows();
    assert.notEqual(rows[0].value, rows[1].value, 'each picture its own file');
    const saved = rows.map((r) => Number(x('convert', [join(imagesDir(current), r.value), '-format', '%[fx:int(65535*p{0,0}.r+0.5)]', 'info:'])));
    assert.deepEqual(saved, reds, 'each file holds its own picture');
  });
});

test('a picture stored under an older name and pasted back stays one row', async () => {
  const profile = makeProfile();
  mkdirSync(imagesDir(profile), { recursive: true });
  // Any name: the rules that named files before are not this version's.
  const oldName = '3141592653589793238.png';
  const oldFile = join(imagesDir(profile), oldName);
  writeFileSync(oldFile, readFileSync(picture('old', '30x20', '#2a7fb0')));
  execFileSync('sqlite3', [
    join(dataDir(profile), DB_NAME),
    `CREATE TABLE history (id TEXT PRIMARY KEY, type TEXT, [group] TEXT, value TEXT, search TEXT, count INTEGER, width INTEGER, height INTEGER, favorite INTEGER DEFAULT 0, createTime TEXT, note TEXT, subtype TEXT);
     CREATE INDEX idx_history_createTime ON history (createTime DESC);
     INSERT INTO history (id, type, [group], value, search, count, width, height, favorite, createTime)
       VALUES ('oldpicture', 'image', 'image', ${q(oldName)}, '', ${statSync(oldFile).size}, 30, 20, 0, '2025-01-01 00:00:00'),
              ('newertext', 'text', 'text', 'a newer text', 'a newer text', 12, NULL, NULL, 0, '2025-01-02 00:00:00');`,
  ]);
  await withApp(profile, async (app) => {
    await waitFor(() => app.call('main', `return !!document.querySelector('[data-entry-id="oldpicture"]')`), { what: 'the old picture listed' });
    // What the card's Copy and a paste from the panel ask of native code.
    const put = await app.invoke('main', 'plugin:mor-clipboard|write_image', { value: oldFile });
    assert.ok(put.ok, put.error);
    await waitFor(() => x('xclip', ['-selection', 'clipboard', '-o', '-t', 'TARGETS']).split('\n').includes('image/png'), { what: 'the picture on the clipboard' });
    await copyAfter(`after-${Date.now()}`);
    assert.deepEqual(imageRows().map((r) => r.id), ['oldpicture']);
    assert.deepEqual(readdirSync(imagesDir(current)), [oldName]);
  });
});

test('a picture that cannot be saved (the images folder a link through a file) is said in the panel; the next copy is a row', async () => {
  await withApp(makeProfile(), async (app) => {
    const plain = join(work, `plain-${Date.now()}`);
    writeFileSync(plain, 'not a folder');
    rmSync(imagesDir(current), { recursive: true, force: true });
    symlinkSync(join(plain, 'images'), imagesDir(current));
    xclip('image/png', readFileSync(picture('lost', '20x20', '#c04080')));
    const said = await waitFor(() => notice(app, 'notice-copy-given-up'), { what: 'the panel saying a copy was let go', timeout: 60000 });
    assert.equal(said.count, 1);
    await copyAfter(`after-${Date.now()}`);
    assert.deepEqual(imageRows(), []);
  });
});
