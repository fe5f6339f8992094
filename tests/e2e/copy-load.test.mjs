// The bench's copy sequence in miniature: a 1 MB text, then two 3840×2160
// screenshots, while the page is polled through the control channel the way
// the bench polls it. The program has to live through it and keep every copy.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, makeProfile, waitFor, sleep } from './harness.mjs';
import { clipboardKit } from './clipboardKit.mjs';
import { screenshotPng, filler } from '../../bench/payloads.mjs';

let app;
let profile;
const kit = clipboardKit('copy-load', () => profile);
const { dbFile, sql } = kit;
/** xclip in the foreground owns CLIPBOARD until the next copy takes it. */
const copy = (mime, data) => kit.xclipHeld(mime, data);

before(async () => {
  profile = makeProfile();
  app = await startApp({ profile });
  await waitFor(() => dbFile(), { what: 'history database', timeout: 20000 });
  await waitFor(() => app.call('main', `return !!document.querySelector('[data-testid="history-list"]')`), {
    what: 'clipboard panel',
    timeout: 30000,
  });
});
after(async () => {
  kit.end();
  await app?.stop();
});

test('a 1 MB text and two 3840×2160 images copied under control-channel polling all become rows', async () => {
  let polling = true;
  let polls = 0;
  // Every 20 ms, as the bench waits for a card; the answers are not needed.
  const poller = (async () => {
    while (polling && !app.exited) {
      await app.call('main', `return document.querySelectorAll('[data-entry-id]').length`).catch(() => null);
      polls += 1;
      await sleep(20);
    }
  })();
  const rows = () => sql('SELECT type, width, height FROM history ORDER BY rowid');
  const waitRows = (n, what) =>
    waitFor(
      () => {
        if (app.exited) throw new Error(`program died: ${JSON.stringify(app.exited)} ${app.stderr.slice(-2000)}`);
        return rows().length >= n;
      },
      { what, timeout: 60000 },
    );
  try {
    copy('UTF8_STRING', `load 1 MB\n${filler(1 << 20, 11)}`);
    await waitRows(1, '1 MB text row');
    await sleep(600); // the bench's pace between copies
    for (const i of [1, 2]) {
      copy('image/png', screenshotPng(i));
      await waitRows(1 + i, `image row ${i}`);
      await sleep(600); // the bench's pace between copies
    }
    // The images' later work (their cards, text recognition) runs on; the program has to outlive it.
    await waitFor(
      () => app.call('main', `const imgs = [...document.querySelectorAll('[data-entry-type="image"] img')];
        return imgs.length === 2 && imgs.every((i) => i.complete && i.naturalWidth > 0)`),
      { what: 'both image cards with their previews', timeout: 60000 },
    );
  } finally {
    polling = false;
    await poller;
  }
  assert.equal(app.exited, null, app.stderr.slice(-2000));
  assert.ok(polls > 20, `only ${polls} polls answered`);
  const got = rows();
  assert.deepEqual(
    got.map((r) => [r.type, r.width ?? null, r.height ?? null]),
    [
      ['text', null, null],
      ['image', 3840, 2160],
      ['image', 3840, 2160],
    ],
  );
  // And the program still answers.
  assert.equal(await app.call('main', 'return 6 * 7'), 42);
});

test('a long text read and sent back reaches native code whole, also once native code no longer holds it', async () => {
  const textRow = (tag) => sql(`SELECT value, search, count FROM history WHERE substr(value, 1, 7) = '${tag}'`);
  const a = `held A\n${filler(1 << 20, 21)}`;
  // Together with A more than native code keeps: A is let go there, not in the page.
  const b = `held B\n${filler(7_800_000, 22)}`;
  copy('UTF8_STRING', a);
  await waitFor(() => textRow('held A\n').length === 1, { what: 'the row of A', timeout: 30000 });
  const [row] = textRow('held A\n');
  assert.ok(row.value === a && row.search === a && row.count === a.length, 'the stored row holds A whole');
  await app.call('main', `window.__held = { a: await window.__TERVOX_IPC__.invoke('plugin:mor-clipboard|read_text', {}) }; return true;`);
  copy('UTF8_STRING', b);
  await waitFor(() => textRow('held B\n').length === 1, { what: 'the row of B', timeout: 60000 });
  const sent = await app.call(
    'main',
    `const I = window.__TERVOX_IPC__.invoke;
     const h = window.__held;
     h.b = await I('plugin:mor-clipboard|read_text', {});
     const db = await I('plugin:sql|load', { db: 'sqlite::memory:' });
     await I('plugin:sql|execute', { db, query: 'CREATE TABLE t (n INTEGER, v TEXT)', values: [] });
     await I('plugin:sql|execute', { db, query: 'INSERT INTO t VALUES (1, ?1), (2, ?2), (3, ?1)', values: [h.a, h.b] });
     const rows = await I('plugin:sql|select', { db, query: 'SELECT n, v FROM t ORDER BY n', values: [] });
     return rows.map((r) => r.v === (r.n === 2 ? h.b : h.a));`,
  );
  assert.deepEqual(sent, [true, true, true]);
  assert.equal(app.exited, null, app.stderr.slice(-2000));
});
