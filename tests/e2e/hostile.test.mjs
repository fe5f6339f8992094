// Hostile and malformed clipboard content in the real program: what another
// program offers (by xclip or a test owner) or what lies in the database,
// and what the program must make of it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { writeFileSync, existsSync, readdirSync, readFileSync, mkdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import zlib from 'node:zlib';
import { crc32, startApp, makeProfile, waitFor, webProcessMb, sleep, SCROLL_LIST } from './harness.mjs';
import { clipboardKit, q } from './clipboardKit.mjs';

let app;
let profile;
const kit = clipboardKit('hostile', () => profile);
const { work, dbFile, sql, xclip, ownClipboard, waitRow } = kit;
const dataDir = () => join(profile.data, 'ai.tervox.agent');
const cards = () =>
  app.call(
    'main',
    `return [...document.querySelectorAll('[data-entry-id]')].map((e) => ({ id: e.dataset.entryId, unreadable: e.dataset.unreadable === 'true', text: e.innerText, html: e.innerHTML }))`,
  );
const waitCard = (id, what = `card ${id}`) => waitFor(async () => (await cards()).find((c) => c.id === id), { what });
// The list renders only the cards in view: these walk it by scrolling.
const WALK = `${SCROLL_LIST}
  const list = document.querySelector('[data-testid="history-list"]');
  const walk = async (visit) => {
    for (let top = 0; top <= list.scrollHeight; top += 132) {
      await scrollList(list, top);
      if (visit()) return true;
    }
    return false;
  };`;
const listedCards = () =>
  app.call(
    'main',
    `${WALK}
    const seen = new Map();
    await walk(() => {
      for (const e of document.querySelectorAll('[data-entry-id]')) {
        seen.set(e.dataset.entryId, { id: e.dataset.entryId, unreadable: e.dataset.unreadable === 'true', text: e.innerText });
      }
    });
    list.scrollTop = 0;
    return [...seen.values()];`,
  );

/** Time the panel's page takes to answer a trivial call. */
async function answerTime() {
  const t0 = Date.now();
  await app.call('main', 'return 1');
  return Date.now() - t0;
}

/** A grey PNG of any size, written row by row, so a huge one stays small on disk. */
function greyPng(width, height) {
  const file = join(work, `grey-${width}x${height}.png`);
  if (existsSync(file)) return file;
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; // bits
  ihdr[9] = 0; // grey
  const row = Buffer.alloc(width + 1, 0x80);
  row[0] = 0;
  const rows = 256;
  const block = Buffer.concat(Array.from({ length: rows }, () => row));
  const parts = [];
  const input = [];
  for (let y = 0; y < height; y += rows) input.push(y + rows <= height ? block : Buffer.concat(Array.from({ length: height - y }, () => row)));
  const idat = zlib.deflateSync(Buffer.concat(input), { level: 6 });
  parts.push(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr), chunk('IDAT', idat), chunk('IEND', Buffer.alloc(0)));
  writeFileSync(file, Buffer.concat(parts));
  return file;
}

before(async () => {
  profile = makeProfile();
  app = await startApp({ profile });
  await waitFor(() => dbFile(), { what: 'history database', timeout: 20000 });
});
after(async () => {
  kit.end();
  await app?.stop();
});

test('a 10 MB HTML copy leaves the page answering and loses none of the six copies after it', async () => {
  const tag = `after-big-${Date.now()}`;
  const big = '<html><body>' + '<p>row of a very large copied table</p>'.repeat(10 * 1024 * 1024 / 40) + '</body></html>';
  await ownClipboard([
    ['text/html', big],
    ['UTF8_STRING', 'a very large copied table'],
  ]);
  const row = await waitFor(
    () => sql(`SELECT id, length(value) AS length FROM history WHERE type = 'html' AND search = 'a very large copied table'`)[0],
    { what: 'big html row', timeout: 30000 },
  );
  assert.equal(row.length, big.length, 'the stored value stays whole');
  const card = await waitFor(async () => (await cards()).find((c) => c.id === row.id && c.text.includes('row of a very large')), {
    what: 'big html card',
  });
  assert.ok(card.html.length < 200 * 1024, `the card shows only the start: ${card.html.length} characters`);
  const slowest = [];
  for (let i = 0; i < 6; i += 1) {
    xclip('UTF8_STRING', `${tag} ${i}`);
    let worst = 0;
    for (let k = 0; k < 6; k += 1) {
      worst = Math.max(worst, await answerTime());
      await sleep(500); // samples spread over the time the page works on the copy
    }
    slowest.push(worst);
  }
  await waitFor(() => sql(`SELECT COUNT(*) AS n FROM history WHERE value LIKE '${tag} %'`)[0].n === 6, { what: 'six rows', timeout: 15000 });
  assert.ok(Math.max(...slowest) < 1000, `page answered within 1 s: ${slowest.join(', ')} ms`);
});

test('copied HTML with remote images and CSS URLs makes no request', async () => {
  const hits = [];
  const server = createServer((req, res) => {
    hits.push(req.url);
    res.writeHead(200, { 'content-type': 'image/gif' });
    res.end(Buffer.from('R0lGODlhAQABAAAAACw=', 'base64'));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const base = `http://127.0.0.1:${server.address().port}`;
  try {
    const html = [
      `<p>Tracked mail <img src="${base}/pixel?u=someone" width="1" height="1"></p>`,
      `<div style="background:url(${base}/css-background)">styled</div>`,
      `<style>@import url(${base}/import.css); .x { background-image: url('${base}/rule') }</style>`,
      `<img srcset="${base}/srcset 2x">`,
      `<video poster="${base}/poster"></video>`,
    ].join('');
    await ownClipboard([
      ['text/html', html],
      ['UTF8_STRING', 'Tracked mail styled'],
    ]);
    const row = await waitRow(`type = 'html' AND search = 'Tracked mail styled'`, 'tracked html row');
    const card = await waitCard(row.id);
    assert.match(card.html, /data-blocked-image/);
    // The page's own policy is the second line: a direct load is refused too.
    await app.call('main', `window.__directRefused = false; const i = new Image(); i.onerror = () => { window.__directRefused = true; };
      i.src = ${JSON.stringify(`${base}/direct`)}; document.body.append(i); return true;`);
    await waitFor(() => app.call('main', 'return window.__directRefused'), { what: 'the direct load refused' });
    assert.deepEqual(hits, []);
  } finally {
    server.close();
  }
});

test('HTML in UTF-16 or Latin-1 becomes a readable row; an unknown charset keeps the plain text', async () => {
  const utf16 = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from('<p>Grüße שלום one</p>', 'utf16le')]);
  const latin1 = Buffer.from('<p>Caf\xe9 cr\xe8me two</p>', 'latin1');
  const unknown = Buffer.concat([Buffer.from('<meta charset="shift_jis"><p>'), Buffer.from([0x82, 0xa0, 0xff]), Buffer.from(' three</p>')]);
  const cases = [
    [utf16, 'Grüße שלום one', 'html', 'Grüße שלום one'],
    [latin1, 'Café crème two', 'html', 'Café crème two'],
    [unknown, 'plain three', 'text', 'plain three'],
  ];
  for (const [bytes, text, type, shows] of cases) {
    await ownClipboard([
      ['text/html', bytes],
      ['UTF8_STRING', text],
    ]);
    const row = await waitRow(`search = ${q(text)}`, `row of ${text}`);
    assert.equal(row.type, type, text);
    if (type === 'html') assert.ok(row.value.includes(shows), `${row.value} holds ${shows}`);
    const card = await waitCard(row.id);
    await waitFor(async () => (await cards()).find((c) => c.id === row.id)?.text.includes(shows), { what: `card shows ${shows}` });
    void card;
  }
});

test('file lists are decoded once and only local file URIs are taken', async () => {
  const dir = join(work, 'files');
  mkdirSync(dir, { recursive: true });
  for (const name of ['100% done.txt', 'a%41.txt', 'aA.txt', 'plain.txt', 'upper.txt']) writeFileSync(join(dir, name), name);
  const enc = (p) => p.split('/').map(encodeURIComponent).join('/');
  const cases = [
    [`file://${enc(dir)}/100%25%20done.txt`, [join(dir, '100% done.txt')]],
    [`file://${enc(dir)}/a%2541.txt`, [join(dir, 'a%41.txt')]],
    [`file:${enc(dir)}/plain.txt`, [join(dir, 'plain.txt')]],
    [`FILE://localhost${enc(dir)}/upper.txt`, [join(dir, 'upper.txt')]],
    // Refused entries are left out; the rest of the list stays.
    [`file://otherhost${enc(dir)}/aA.txt\r\nrelative.txt\r\nfile://${enc(dir)}/aA.txt`, [join(dir, 'aA.txt')]],
  ];
  for (const [list, paths] of cases) {
    xclip('text/uri-list', `${list}\r\n`);
    const row = await waitRow(`type = 'files' AND value = ${q(JSON.stringify(paths))}`, `files row for ${list}`);
    await waitCard(row.id);
    // Another copy in between, so the next list is a change even if it repeats.
    xclip('UTF8_STRING', `between ${list}`);
    await waitRow(`value = ${q(`between ${list}`)}`, 'text in between');
  }
  // A list of nothing but refused entries gives no files row.
  xclip('text/uri-list', `file://otherhost${enc(dir)}/aA.txt\r\nrelative.txt\r\n`);
  xclip('UTF8_STRING', 'after refused list');
  await waitRow(`value = 'after refused list'`, 'row after the refused list');
  assert.equal(sql(`SELECT COUNT(*) AS n FROM history WHERE type = 'files' AND value LIKE '%relative.txt%'`)[0].n, 0);
  assert.equal(sql(`SELECT COUNT(*) AS n FROM history WHERE type = 'files' AND value LIKE '%otherhost%'`)[0].n, 0);
});

test('a 20000 by 20000 picture is refused before decoding; one at the limit is shown scaled down', async () => {
  const huge = greyPng(20000, 20000);
  assert.ok(statSync(huge).size < 2 * 1024 * 1024, 'the huge picture is a small file');
  xclip('image/png', readFileSync(huge));
  await waitFor(() => /Image too large: 20000x20000 pixels/.test(app.stdout), { what: 'refusal in the log', timeout: 20000 });
  xclip('UTF8_STRING', 'after huge picture');
  await waitRow(`value = 'after huge picture'`, 'row after the huge picture');
  assert.equal(sql(`SELECT COUNT(*) AS n FROM history WHERE type = 'image' AND width = 20000`)[0].n, 0);

  const big = greyPng(10000, 10000);
  xclip('image/png', readFileSync(big));
  const row = await waitRow(`type = 'image' AND width = 10000 AND height = 10000`, 'row of the picture at the limit', 60000);
  await waitCard(row.id);
  const shown = await waitFor(
    () => app.call('main', `const i = document.querySelector('[data-entry-id="${row.id}"] img'); return i && i.complete && i.naturalWidth > 0 && { w: i.naturalWidth, src: i.getAttribute('src') };`),
    { what: 'scaled picture loaded', timeout: 60000 },
  );
  assert.ok(shown.w <= 640, `the card got a scaled picture: ${JSON.stringify(shown)}`);
  const mb = webProcessMb(app);
  assert.ok(mb > 0 && mb < 500, `web process at ${mb.toFixed(0)} MB`);
});

test('malformed rows show as unreadable cards that can be deleted; the other rows stay listed', async () => {
  const t = '2099-01-01 00:00:0';
  sql(`INSERT INTO history (id, type, [group], value, search, count, favorite, createTime) VALUES
    ('bad-files', 'files', 'files', '{"a":1}', '', 0, 0, '${t}1'),
    ('bad-null', 'text', 'text', NULL, '', 0, 0, '${t}2'),
    ('bad-type', 'video', 'text', 'x', '', 0, 0, '${t}3'),
    ('bad-count', 'image', 'image', '1.png', '', 'lots', 0, '${t}4'),
    ('good-row', 'text', 'text', 'a good row among bad ones', 'a good row among bad ones', 25, 0, '${t}5')`);
  // Shown, as a user sees it: a hidden page does not follow its list's scroll.
  execFileSync('xdotool', ['key', 'alt+v']);
  await waitFor(() => app.call('main', `return document.visibilityState === 'visible'`), { what: 'panel shown' });
  // A filter change reloads the list.
  await app.call('main', `document.querySelector('[data-testid="favorite-filter"]').click(); return true;`);
  await app.call('main', `document.querySelector('[data-testid="favorite-filter"]').click(); return true;`);
  const listed = await waitFor(async () => {
    const all = await listedCards();
    return all.some((c) => c.id === 'good-row') && all.filter((c) => c.unreadable).length === 4 && all;
  }, { what: 'good and unreadable cards listed' });
  const texts = listed.filter((c) => c.unreadable).map((c) => c.text);
  assert.ok(texts.every((x) => /רשומה לא קריאה|Unreadable entry/.test(x)), texts.join(' | '));
  // The delete button of an unreadable card removes its row.
  const clicked = await app.call('main', `${WALK}
    return walk(() => {
      const button = document.querySelector('[data-entry-id="bad-files"] [data-button="delete"]');
      button?.click();
      return !!button;
    });`);
  assert.ok(clicked, 'the unreadable card has its delete button');
  await app.call('main', `
    for (let i = 0; i < 50; i++) {
      const ok = document.querySelector('.ant-modal-confirm-btns .ant-btn-primary');
      if (ok) { ok.click(); return true; }
      await new Promise((r) => setTimeout(r, 100));
    }
    return false;`);
  await waitFor(() => sql(`SELECT COUNT(*) AS n FROM history WHERE id = 'bad-files'`)[0].n === 0, { what: 'bad row deleted' });
  await waitFor(async () => !(await listedCards()).some((c) => c.id === 'bad-files'), { what: 'bad card gone' });
  execFileSync('xdotool', ['key', 'alt+v']);
  await waitFor(() => app.call('main', `return document.visibilityState === 'hidden'`), { what: 'panel hidden' });
});

test('one huge unknown command name cannot push the log past its size rule', async () => {
  const logs = join(dataDir(), 'logs');
  const sizeBefore = existsSync(logs) ? readdirSync(logs).reduce((n, f) => n + statSync(join(logs, f)).size, 0) : 0;
  const r = await app.invoke('main', `plugin:nothing|${'A'.repeat(1024 * 1024)}`);
  assert.equal(r.ok, false);
  // Records are written one after another: once a later refusal is in the
  // file, so is the huge one's.
  const marker = `marker${Date.now()}`;
  assert.equal((await app.invoke('main', `plugin:nothing|${marker}`)).ok, false);
  const logText = () => readdirSync(logs).map((f) => readFileSync(join(logs, f), 'utf8')).join('');
  await waitFor(() => logText().includes(marker), { what: 'the later refusal in the log' });
  assert.match(logText(), /plugin:nothing\|A{100}/, 'the huge refusal was logged, cut short');
  const sizeAfter = readdirSync(logs).reduce((n, f) => n + statSync(join(logs, f)).size, 0);
  assert.ok(sizeAfter - sizeBefore < 10000, `the log grew by ${sizeAfter - sizeBefore} bytes`);
});

test('an argument too large for one call is refused at once with the path to it, and the page keeps answering', async () => {
  const settle = (args) =>
    app.call(
      'main',
      `const call = window.__TERVOX_IPC__.invoke('plugin:event|emit', ${args});
       return await Promise.race([call.then(() => 'sent', (e) => String(e)), new Promise((r) => setTimeout(() => r('never settled'), 10000))]);`,
    );
  const first = await settle(`({ event: 'x', l: new Array(2 ** 32 - 1) })`);
  assert.match(first, /^invalid args for command plugin:event\|emit: args\.l is too large to send: a call holds at most \d+/);
  const limit = Number(/at most (\d+)/.exec(first)[1]);
  const cases = [
    ['a 64 MB byte list', `({ event: 'x', payload: { bytes: new Uint8Array(64 << 20) } })`, /args\.payload\.bytes is too large/],
    ['a text one past the limit', `({ event: 'x', payload: ['a', 'x'.repeat(${limit} + 1)] })`, /args\.payload\[1\] is too large/],
  ];
  for (const [name, args, refusal] of cases) assert.match(await settle(args), refusal, name);
  assert.ok((await answerTime()) < 5000, 'the page answers again');
});

test('a lone surrogate in a text argument is refused and said, never written with a stand-in', async () => {
  const read = () => execFileSync('xclip', ['-o', '-selection', 'clipboard', '-t', 'UTF8_STRING'], { encoding: 'utf8', timeout: 5000 });
  const kept = `before a refused write ${Date.now()}`;
  xclip('UTF8_STRING', kept);
  await waitFor(() => read() === kept, { what: 'the copy before it on the clipboard' });
  const got = await app.invoke('main', 'plugin:mor-clipboard|write_text', { value: 'a\ud800b\udc00c' });
  assert.deepEqual(got, { ok: false, error: 'call refused: a text in it holds half of a character (a lone surrogate)' });
  assert.equal(read(), kept);
});
