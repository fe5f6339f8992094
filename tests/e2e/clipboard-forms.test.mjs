// Copies in forms other programs make less often, in the real program: HTML
// or RTF with no plain text beside it, a picture that copied HTML names by a
// relative path, and a password manager's copy marked secret.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startApp, makeProfile, waitFor, sleep } from './harness.mjs';
import { clipboardKit, q } from './clipboardKit.mjs';

let app;
// The copy sound on: a copy that is recorded is heard.
const profile = makeProfile({ store: { clipboardStore: { audio: { copy: true } } } });
const kit = clipboardKit('forms', () => profile);
const { dbFile, sql, waitRow, xclip, ownClipboard } = kit;

const logs = join(profile.data, 'ai.tervox.agent', 'logs');
const logText = () => (existsSync(logs) ? readdirSync(logs).map((f) => readFileSync(join(logs, f), 'utf8')).join('') : '');
const cardIds = () => app.call('main', `return [...document.querySelectorAll('[data-entry-id]')].map((e) => e.dataset.entryId)`);

before(async () => {
  app = await startApp({ profile });
  await waitFor(() => dbFile(), { what: 'history database', timeout: 20000 });
  // Counts the sounds the panel plays.
  await app.call('main', `window.__plays = 0;
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function () { window.__plays += 1; return play.call(this); };
    return true;`);
});
after(async () => {
  kit.end();
  await app?.stop();
});

const HTML = '<p>Lease <b>signed</b> <img src="seal.png" alt=""> today</p>';

test('HTML or RTF copied without a plain text becomes a row with the text of its markup', async () => {
  const cases = [
    ['text/html', HTML, 'html', 'Lease signed today'],
    ['text/rtf', '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Rider {\\b one}\\par two}', 'rtf', 'Rider one\ntwo'],
  ];
  for (const [target, data, type, text] of cases) {
    xclip(target, data);
    const row = await waitRow(`type = ${q(type)}`, `the ${type} row`);
    assert.equal(row.value, data, type);
    assert.equal(row.search, text, type);
    assert.equal(row.count, text.length, type);
    await waitFor(async () => (await cardIds()).includes(row.id), { what: `the ${type} card` });
  }
});

test('a relative picture in copied HTML is not found by the page scheme, and no log line comes of it', async () => {
  const row = await waitRow(`type = 'html'`, 'the HTML row');
  await waitFor(async () => (await cardIds()).includes(row.id), { what: 'the HTML card' });
  // The card asked for its picture, beside the page's own document, and was told there is none.
  const img = await waitFor(
    () => app.call('main', `const i = document.querySelector('[data-entry-id="${row.id}"] img');
      return i?.complete && { src: i.src, width: i.naturalWidth };`),
    { what: "the card's picture settled" },
  );
  assert.deepEqual(img, { src: 'tervox://localhost/index.html/seal.png', width: 0 });
  const answer = (path) =>
    app.call('main', `const r = await fetch(${JSON.stringify(path)}); return { status: r.status, type: r.headers.get('content-type') };`);
  assert.equal((await answer(img.src)).status, 404);
  // A page route still gets the root document.
  assert.deepEqual(await answer('/preference'), { status: 200, type: 'text/html' });
  assert.doesNotMatch(logText(), /seal\.png/);
});

test('a copy marked secret by a password manager leaves no row, no sound and one log line', async () => {
  xclip('UTF8_STRING', 'before the password');
  await waitRow(`value = 'before the password'`, 'the row before');
  await waitFor(() => app.call('main', 'return window.__plays >= 1'), { what: 'the copy sound' });
  const plays = await app.call('main', 'return window.__plays');
  const logBefore = logText().length;

  const SECRET = 'hunter2-Correct-Horse';
  await ownClipboard([['x-kde-passwordManagerHint', 'secret'], ['UTF8_STRING', SECRET], ['text/plain', SECRET]]);
  await waitFor(() => logText().slice(logBefore).includes('a copy marked as secret was not recorded'), { what: 'the skip in the log' });
  const logged = logText().slice(logBefore);
  xclip('UTF8_STRING', 'after the password');
  await waitRow(`value = 'after the password'`, 'the row after');

  assert.deepEqual(sql(`SELECT id FROM history WHERE value LIKE '%hunter2%' OR search LIKE '%hunter2%'`), []);
  assert.deepEqual(logged.trim().split('\n').filter((l) => !/\[DEBUG\]/.test(l)).map((l) => l.replace(/^(\[[^\]]*\])+ /, '')), [
    'a copy marked as secret was not recorded',
  ]);
  assert.doesNotMatch(logText(), /hunter2/);
  // One more sound, the later copy's; nothing is held back for the page.
  await waitFor(() => app.call('main', `return window.__plays === ${plays + 1}`), { what: 'the later copy heard' });
  await sleep(500);
  assert.equal(await app.call('main', 'return window.__plays'), plays + 1);
  const held = await app.invoke('main', 'plugin:mor-clipboard|held_changes');
  assert.deepEqual(held, { ok: true, value: { changes: [], dropped: 0, memoryOnly: false } });
});
