// The clipboard history in the real program: other programs copy, the
// history database and the panel follow, and entries go back out by paste.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { startApp, makeProfile, waitFor, windowInfo, sleep, fixture } from './harness.mjs';
import { clipboardKit, q } from './clipboardKit.mjs';

let app;
let profile;
let target;
const kit = clipboardKit('clip', () => profile);
const { work, dbFile, sql, xclip, ownClipboard } = kit;
const dataDir = () => join(profile.data, 'ai.tervox.agent');

const cards = () =>
  app.call(
    'main',
    `return [...document.querySelectorAll('[data-entry-id]')].map((e) => ({ id: e.dataset.entryId, type: e.dataset.entryType, active: e.dataset.active === 'true', text: e.innerText }))`,
  );

const waitRow = (where, what) => kit.waitRow(where, what);
async function waitCard(id) {
  return waitFor(async () => (await cards()).find((c) => c.id === id), { what: `card ${id}` });
}

/** Key press in the panel's page, for the list's own keys. */
const pageKey = (code, extra = {}) =>
  app.call('main', `window.dispatchEvent(new KeyboardEvent('keydown', ${JSON.stringify({ code, bubbles: true, ...extra })})); return true;`);

before(async () => {
  target = fixture('paste-target');
  profile = makeProfile();
  app = await startApp({ profile });
  await waitFor(() => dbFile(), { what: 'history database', timeout: 20000 });
});
after(async () => {
  kit.end();
  await app?.stop();
});

test('text, HTML, RTF, an image and a file list each become one row and one card', async () => {
  xclip('UTF8_STRING', 'plain text from another program');
  const text = await waitRow(`value = ${q('plain text from another program')}`, 'text row');
  assert.equal(text.type, 'text');
  assert.equal(text.count, 31);
  await waitCard(text.id);

  const html = await ownClipboard([
    ['text/html', '<p>Hello <b>bold</b> <a href="https://example.com" target="_blank">link</a></p>'],
    ['UTF8_STRING', 'Hello bold link'],
  ]);
  const h = await waitRow(`type = 'html'`, 'html row');
  assert.equal(h.search, 'Hello bold link');
  assert.match(h.value, /<b>bold<\/b>/);
  await waitCard(h.id);
  // The next owner takes over; the HTML owner leaves by itself.
  void html;

  await ownClipboard([
    ['text/rtf', '{\\rtf1\\ansi{\\fonttbl\\f0 Arial;}\\f0\\fs24 Rich {\\b words}.}'],
    ['UTF8_STRING', 'Rich words.'],
  ]);
  const r = await waitRow(`type = 'rtf'`, 'rtf row');
  assert.equal(r.search, 'Rich words.');
  const rtfCard = await waitCard(r.id);
  await waitFor(async () => (await cards()).find((c) => c.id === r.id)?.text.includes('Rich'), { what: 'rendered rtf' });
  assert.ok(rtfCard);

  const png = join(work, 'shot.png');
  execFileSync('convert', ['-size', '64x48', 'xc:#3366cc', png]);
  xclip('image/png', execFileSync('cat', [png]));
  const img = await waitRow(`type = 'image'`, 'image row');
  assert.deepEqual([img.width, img.height, img.group], [64, 48, 'image']);
  assert.match(img.value, /^\d+\.png$/);
  assert.ok(existsSync(join(dataDir(), 'images', img.value)));
  await waitCard(img.id);
  const src = await app.call('main', `return document.querySelector('[data-entry-id="${img.id}"] img')?.getAttribute('src')`);
  assert.equal(src, `asset://localhost/${encodeURIComponent(join(dataDir(), 'images', img.value))}?preview=640`);

  const fileA = join(work, 'report.final.txt');
  writeFileSync(fileA, 'x'.repeat(1200));
  xclip('text/uri-list', `file://${fileA}\r\n`);
  const files = await waitRow(`type = 'files'`, 'files row');
  assert.deepEqual(JSON.parse(files.value), [fileA]);
  assert.equal(files.search, 'report.final');
  assert.equal(files.count, 1200);
  await waitCard(files.id);

  // One row per copy, nothing twice.
  assert.equal(sql('SELECT COUNT(*) AS n FROM history')[0].n, 5);
});

test('Alt+V shows and hides the panel; Enter pastes the active entry into the other window', async () => {
  const t = spawn(target, [], { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  t.stdout.on('data', (d) => (out += d));
  try {
    await waitFor(() => out.includes('READY'), { what: 'paste target' });
    const wid = out.match(/READY (\d+)/)[1];
    execFileSync('xdotool', ['windowactivate', '--sync', wid]);
    xclip('UTF8_STRING', 'paste me please');
    const row = await waitRow(`value = 'paste me please'`, 'row to paste');
    await waitFor(async () => (await cards())[0]?.id === row.id, { what: 'new entry on top' });

    const main = await app.xid('main');
    execFileSync('xdotool', ['key', 'alt+v']);
    await waitFor(() => windowInfo(main).mapped, { what: 'panel shown by Alt+V' });
    await waitFor(async () => (await cards()).find((c) => c.active)?.id === row.id, { what: 'first entry active' });

    // Put something else on the clipboard, so the paste must come from the entry.
    xclip('UTF8_STRING', 'something else');
    await waitRow(`value = 'something else'`, 'other row');
    await waitFor(async () => (await cards())[0]?.text.includes('something else'), { what: 'other entry on top' });
    // A new entry on top leaves the active mark where it was: now the second card.
    assert.equal((await cards()).find((c) => c.active)?.id, row.id);
    execFileSync('xdotool', ['windowactivate', '--sync', String(main)]);
    execFileSync('xdotool', ['key', 'Return']);
    const hex = await waitFor(() => out.match(/PASTE ([0-9a-f]*)/)?.[1], { what: 'text pasted into the target', timeout: 10000 });
    assert.equal(Buffer.from(hex, 'hex').toString(), 'paste me please');
    assert.match(out, /KEY v 4/);

    // The paste moved the focus away, so the panel hid; Alt+V brings it and hides it again.
    await waitFor(() => !windowInfo(main).mapped, { what: 'panel hidden after paste' });
    execFileSync('xdotool', ['key', 'alt+v']);
    await waitFor(() => windowInfo(main).mapped, { what: 'panel shown again' });
    execFileSync('xdotool', ['key', 'alt+v']);
    await waitFor(() => !windowInfo(main).mapped, { what: 'panel hidden by Alt+V' });
  } finally {
    t.kill();
  }
});

test('search narrows the list while typing', async () => {
  for (const v of ['alpha one', 'alpha two', 'beta three']) {
    xclip('UTF8_STRING', v);
    await waitRow(`value = ${q(v)}`, v);
  }
  const type = (s) =>
    app.call(
      'main',
      `const i = document.querySelector('[data-testid="search"] input') || document.querySelector('input[data-testid="search"]');
       i.focus(); document.execCommand('insertText', false, ${JSON.stringify(s)}); return i.value;`,
    );
  const shownTexts = async () => (await cards()).map((c) => c.text);
  assert.equal(await type('alp'), 'alp');
  await waitFor(async () => (await shownTexts()).length === 2, { what: 'two alpha cards' });
  assert.ok((await shownTexts()).every((t) => t.includes('alpha')));
  await type('ha t');
  await waitFor(async () => (await shownTexts()).length === 1, { what: 'one card' });
  assert.match((await shownTexts())[0], /alpha two/);
  await app.call('main', `const i = document.querySelector('[data-testid="search"] input') || document.querySelector('input[data-testid="search"]'); i.select(); document.execCommand('delete'); i.blur(); return true;`);
  await waitFor(async () => (await shownTexts()).length > 3, { what: 'whole list back' });
});

test('trimming keeps the table at 1000 rows and never drops a favourite', async () => {
  const values = [];
  for (let i = 0; i < 1200; i += 1) {
    const t = `2001-01-01 00:${String(Math.floor(i / 60)).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}`;
    values.push(`('old${i}', 'text', 'text', 'old ${i}', 'old ${i}', 5, ${i === 0 ? 1 : 0}, '${t}')`);
  }
  const before = sql('SELECT COUNT(*) AS n FROM history')[0].n;
  sql(`INSERT INTO history (id, type, [group], value, search, count, favorite, createTime) VALUES ${values.join(',')}`);
  // A filter change reloads the list, and every load trims first.
  await app.call('main', `document.querySelector('[data-testid="favorite-filter"]').click(); return true;`);
  await waitFor(() => sql('SELECT COUNT(*) AS n FROM history')[0].n === 1000, { what: 'trimmed table' });
  assert.equal(sql(`SELECT COUNT(*) AS n FROM history WHERE id = 'old0' AND favorite = 1`)[0].n, 1);
  // The oldest rows that are not favourites went, as many as the excess;
  // the stored day and item limits (a day, ten items) removed nothing more.
  const kept = new Set(sql(`SELECT id FROM history WHERE id LIKE 'old%'`).map((r) => r.id));
  const gone = values.map((_, i) => `old${i}`).filter((id) => !kept.has(id));
  const excess = 1200 + before - 1000;
  assert.deepEqual(gone, Array.from({ length: excess }, (_, i) => `old${i + 1}`));
  await waitFor(async () => (await cards()).some((c) => c.id === 'old0'), { what: 'favourite listed' });
  await app.call('main', `document.querySelector('[data-testid="favorite-filter"]').click(); return true;`);
  await waitFor(async () => (await cards()).length > 1, { what: 'whole list back' });
  // The newest rows all survived.
  assert.equal(sql(`SELECT COUNT(*) AS n FROM history WHERE type = 'image'`)[0].n, 1);
});

test('delete removes the row and the image file nobody else uses', async () => {
  const img = sql(`SELECT * FROM history WHERE type = 'image'`)[0];
  const file = join(dataDir(), 'images', img.value);
  assert.ok(existsSync(file));
  // Move the active mark to the image card with the list's keys, then Delete and confirm.
  const main = await app.xid('main');
  if (!windowInfo(main).mapped) execFileSync('xdotool', ['key', 'alt+v']);
  await waitFor(() => windowInfo(main).mapped, { what: 'panel shown' });
  await app.call('main', `document.activeElement?.blur?.(); return true;`);
  await pageKey('Home');
  await waitFor(async () => {
    const active = (await cards()).find((c) => c.active);
    if (active?.id === img.id) return true;
    await pageKey('ArrowDown');
    return false;
  }, { what: 'image card active', timeout: 20000, interval: 150 });
  await pageKey('Delete');
  await app.call('main', `
    for (let i = 0; i < 50; i++) {
      const ok = document.querySelector('.ant-modal-confirm-btns .ant-btn-primary');
      if (ok) { ok.click(); return true; }
      await new Promise((r) => setTimeout(r, 100));
    }
    return false;`);
  await waitFor(() => sql(`SELECT COUNT(*) AS n FROM history WHERE id = ${q(img.id)}`)[0].n === 0, { what: 'row deleted' });
  await waitFor(() => !existsSync(file), { what: 'image file removed' });
  assert.equal((await cards()).some((c) => c.id === img.id), false);
});

test('the copy sound is served to the panel and its audio element can play it', async () => {
  const sound = await app.call('main', `
    const r = await fetch('/assets/copy-BoPYQlNr.mp3');
    const bytes = new Uint8Array(await r.arrayBuffer());
    return { status: r.status, type: r.headers.get('content-type'), head: String.fromCharCode(...bytes.slice(0, 3)), size: bytes.length };`);
  assert.deepEqual({ ...sound, size: sound.size > 1000 }, { status: 200, type: 'audio/mpeg', head: 'ID3', size: true });
  // Before the first play the element has no source and is not loading (a
  // loading element wakes its page process every 350 ms); the play, here the
  // hidden icon's click, gives it one it can decode (no sound card is needed
  // for that), and once it has sounded it gives the source up again.
  const played = await app.call('main', `
    const a = document.querySelector('audio[data-src="/assets/copy-BoPYQlNr.mp3"]');
    if (!a) return 'no audio element';
    const state = () => ({ src: a.getAttribute('src') !== null, loading: a.networkState === a.NETWORK_LOADING });
    const before = state();
    const meta = new Promise((r) => a.addEventListener('loadedmetadata', () => r(a.duration), { once: true }));
    const emptied = new Promise((r) => a.addEventListener('emptied', () => r(true), { once: true }));
    a.previousElementSibling.click();
    const wait = (p) => Promise.race([p, new Promise((r) => setTimeout(() => r('timed out'), 5000))]);
    const duration = await wait(meta);
    const released = await wait(emptied);
    return { before, decoded: duration > 0.1, released, after: state() };`);
  assert.deepEqual(played, {
    before: { src: false, loading: false },
    decoded: true,
    released: true,
    after: { src: false, loading: false },
  });
});

test('200 texts copied 100 ms apart all become rows, in order', async () => {
  const tag = `seq-${Date.now()}`;
  // Start from a settled panel: the earlier tests' last changes are read and stored.
  await ownClipboard([['UTF8_STRING', `${tag} warm-up`]]);
  await waitRow(`value = ${q(`${tag} warm-up`)}`, 'warm-up row');
  // The list may be scrolled or searched by the tests before: Home shows its top.
  await app.call('main', 'document.activeElement?.blur?.(); return true');
  await pageKey('Home');
  await waitFor(async () => (await cards())[0]?.text.includes(`${tag} warm-up`), { what: 'warm-up card on top' });
  // The owner says when it holds the clipboard, so the copies come in order.
  for (let i = 0; i < 200; i += 1) {
    await ownClipboard([['UTF8_STRING', `${tag} ${i}`]]);
    await sleep(100); // the pace under test
  }
  const count = () => sql(`SELECT COUNT(*) AS n FROM history WHERE value LIKE '${tag} %' AND value != '${tag} warm-up'`)[0].n;
  try {
    await waitFor(() => count() === 200, { what: '200 rows', timeout: 30000 });
  } catch (e) {
    const got = sql(`SELECT value FROM history WHERE value LIKE '${tag} %' AND value != '${tag} warm-up' ORDER BY rowid`).map((r) => Number(r.value.split(' ')[1]));
    const missing = Array.from({ length: 200 }, (_, i) => i).filter((i) => !got.includes(i));
    throw new Error(`${count()} rows; missing ${missing.join(',')}`);
  }
  const order = sql(`SELECT value FROM history WHERE value LIKE '${tag} %' AND value != '${tag} warm-up' ORDER BY rowid`).map((r) => Number(r.value.split(' ')[1]));
  assert.deepEqual(order, Array.from({ length: 200 }, (_, i) => i));
  const times = sql(`SELECT createTime FROM history WHERE value LIKE '${tag} %' AND value != '${tag} warm-up' ORDER BY rowid`).map((r) => r.createTime);
  assert.deepEqual(times, [...times].sort());
});

/** The numbers behind `${tag} N` rows, in row order. */
const taggedRows = (tag) =>
  sql(`SELECT value FROM history WHERE value LIKE ${q(`${tag} %`)} ORDER BY rowid`).map((r) => Number(r.value.split(' ')[1]));

// X11 keeps a copy's content only while its owner holds the clipboard: on a
// loaded machine the listener can be scheduled after the next copy has
// already replaced one, and that copy cannot be read by anyone. The program
// must then say so in its log; what this holds is that no copy goes missing
// silently, that the rows keep the copies' order, and that none comes twice.
const LOST_COPY = 'a clipboard change could not be read';
const lostCopies = () => app.stdout.split(LOST_COPY).length - 1;

test('a faster burst never crashes, keeps every copy it could read and ends with the last content', async () => {
  const tag = `burst-${Date.now()}`;
  const lostBefore = lostCopies();
  for (let i = 0; i < 100; i += 1) await ownClipboard([['UTF8_STRING', `${tag} ${i}`]]);
  await waitRow(`value = ${q(`${tag} 99`)}`, 'last content of the burst');
  // The last copy can land before earlier ones still on their way; a copy
  // lost silently never lands, and the count below names it.
  await waitFor(() => taggedRows(tag).length + (lostCopies() - lostBefore) >= 100, { what: 'every copy a row or a logged loss' }).catch(() => {});
  // New entries do not scroll the list (an earlier test scrolled it): Home
  // brings it back to its top, where the last content is once the panel has
  // caught up with the burst.
  await app.call('main', 'document.activeElement?.blur?.(); return true');
  await pageKey('Home');
  await waitFor(async () => (await cards())[0]?.text.includes(`${tag} 99`), { what: 'last content on top' });
  assert.equal(app.exited, null, app.stderr);
  const rows = taggedRows(tag);
  assert.equal(new Set(rows).size, rows.length, 'no content twice');
  assert.deepEqual(rows, [...rows].sort((a, b) => a - b), 'rows in the order copied');
  assert.equal(rows.at(-1), 99);
  const lost = lostCopies() - lostBefore;
  const missing = Array.from({ length: 100 }, (_, i) => i).filter((i) => !rows.includes(i));
  assert.ok(missing.length <= lost, `copies ${missing.join(',')} missing, only ${lost} losses logged`);
});

test('copies made while the program is held up are each a row or a logged loss, and the last one is a row', async () => {
  const tag = `stall-${Date.now()}`;
  const lostBefore = lostCopies();
  const pid = app.child.pid;
  try {
    for (let i = 0; i < 60; i += 1) {
      // Held up mid-burst, as a loaded machine may hold it: the later copies'
      // notices wait for it, and each new owner may get an earlier one's window id.
      if (i === 20) process.kill(pid, 'SIGSTOP');
      await ownClipboard([['UTF8_STRING', `${tag} ${i}`]]);
    }
  } finally {
    process.kill(pid, 'SIGCONT');
  }
  await waitRow(`value = ${q(`${tag} 59`)}`, 'the last copy');
  await waitFor(() => taggedRows(tag).length + (lostCopies() - lostBefore) >= 60, { what: 'every copy a row or a logged loss' }).catch(() => {});
  const rows = taggedRows(tag);
  assert.deepEqual(rows, [...new Set(rows)].sort((a, b) => a - b), 'in order, none twice');
  const lost = lostCopies() - lostBefore;
  const missing = Array.from({ length: 60 }, (_, i) => i).filter((i) => !rows.includes(i));
  assert.ok(missing.length <= lost, `copies ${missing.join(',')} missing, only ${lost} losses logged`);
});

test('500 distinct texts copied 20 ms apart become rows in order, three runs in a row, none lost silently', async () => {
  for (let run = 0; run < 3; run += 1) {
    const tag = `fast${run}-${Date.now()}`;
    const lostBefore = lostCopies();
    for (let i = 0; i < 500; i += 1) {
      await ownClipboard([['UTF8_STRING', `${tag} ${i}`]]);
      await sleep(20); // the pace under test
    }
    const settled = () => taggedRows(tag).length + (lostCopies() - lostBefore) >= 500 && taggedRows(tag).at(-1) === 499;
    try {
      await waitFor(settled, { what: `500 rows of run ${run}`, timeout: 30000 });
    } catch {
      const got = taggedRows(tag);
      const missing = Array.from({ length: 500 }, (_, i) => i).filter((i) => !got.includes(i));
      throw new Error(`run ${run}: ${got.length} rows, ${lostCopies() - lostBefore} losses logged; missing ${missing.slice(0, 40).join(',')}`);
    }
    const rows = taggedRows(tag);
    assert.deepEqual(rows, [...rows].sort((a, b) => a - b), `run ${run} in order`);
    assert.equal(new Set(rows).size, rows.length, `run ${run}: nothing twice`);
    const lost = lostCopies() - lostBefore;
    assert.ok(500 - rows.length <= lost, `run ${run}: ${500 - rows.length} copies missing, only ${lost} losses logged`);
    if (lost > 0) console.log(`# run ${run}: ${lost} of 500 copies were replaced before they could be read (logged)`);
  }
});

test('a mixed burst of text, HTML, images and file lists loses none', async () => {
  const tag = `mixed-${Date.now()}`;
  const rounds = 12;
  const pngs = [];
  for (let i = 0; i < rounds; i += 1) {
    const png = join(work, `${tag}-${i}.png`);
    execFileSync('convert', ['-size', '40x30', `xc:rgb(${10 + i * 7},${200 - i * 5},90)`, png]);
    pngs.push(execFileSync('cat', [png]));
  }
  const files = [];
  for (let i = 0; i < rounds; i += 1) {
    const f = join(work, `${tag}-file-${i}.txt`);
    writeFileSync(f, 'y'.repeat(10 + i));
    files.push(f);
  }
  const before = sql(`SELECT COUNT(*) AS n FROM history WHERE type = 'image'`)[0].n;
  // 20 ms between copies: the pace under test.
  for (let i = 0; i < rounds; i += 1) {
    await ownClipboard([['UTF8_STRING', `${tag} ${i} text`]]);
    await sleep(20);
    await ownClipboard([['text/html', `<p>${tag} ${i} <b>html</b></p>`], ['UTF8_STRING', `${tag} ${i} html`]]);
    await sleep(20);
    await ownClipboard([['image/png', pngs[i]]]);
    await sleep(20);
    await ownClipboard([['text/uri-list', `file://${files[i]}\r\n`]]);
    await sleep(20);
  }
  const texts = () => sql(`SELECT value FROM history WHERE type = 'text' AND value LIKE ${q(`${tag} % text`)}`).length;
  const htmls = () => sql(`SELECT search FROM history WHERE type = 'html' AND search LIKE ${q(`${tag} % html`)}`).length;
  const images = () => sql(`SELECT COUNT(*) AS n FROM history WHERE type = 'image'`)[0].n - before;
  const lists = () => sql(`SELECT value FROM history WHERE type = 'files' AND value LIKE ${q(`%${tag}-file-%`)}`).length;
  const counts = () => ({ texts: texts(), htmls: htmls(), images: images(), lists: lists() });
  const all = { texts: rounds, htmls: rounds, images: rounds, lists: rounds };
  try {
    await waitFor(() => JSON.stringify(counts()) === JSON.stringify(all), { what: 'every copy of the burst', timeout: 30000 });
  } catch {
    assert.deepEqual(counts(), all);
  }
  assert.equal(app.exited, null, app.stderr);
});

test('a crashed page process is loaded again and the history goes on capturing', async () => {
  const pages = () => {
    try {
      return execFileSync('pgrep', ['-P', String(app.child.pid), '-f', 'WebKitWebProcess'], { encoding: 'utf8' })
        .split('\n')
        .filter(Boolean);
    } catch {
      return []; // pgrep found none
    }
  };
  const before = `before-crash-${Date.now()}`;
  await ownClipboard([['UTF8_STRING', before]]);
  const row = await waitRow(`value = ${q(before)}`, 'a row copied before the crash');
  // Every page process, the panel's among them.
  const killed = pages();
  assert.ok(killed.length, 'a page process');
  for (const page of killed) process.kill(Number(page), 'SIGKILL');
  await waitFor(() => !pages().some((p) => killed.includes(p)), { what: 'the crashed page processes to go' });
  // The panel lists the history again once its page is back and listening.
  // As long as a start may take: a new page process loads all three pages.
  await waitFor(async () => (await cards().catch(() => [])).some((c) => c.id === String(row.id)), {
    what: 'the panel loaded again',
    timeout: 90000,
  });
  const after = `after-crash-${Date.now()}`;
  await ownClipboard([['UTF8_STRING', after]]);
  await waitRow(`value = ${q(after)}`, 'a row copied after the crash');
  assert.equal(app.exited, null, app.stderr);
});

// Last: it ends the program. Rows seen in the database before the kill stay.
test('a program killed during a burst leaves a readable database with every committed row', async () => {
  const tag = `kill-${Date.now()}`;
  let seen = [];
  for (let i = 0; i < 300; i += 1) {
    await ownClipboard([['UTF8_STRING', `${tag} ${i}`]]);
    await sleep(10); // the pace of the burst
    if (i === 200) {
      // Kill while copies still arrive, once a good share of them is stored.
      await waitFor(() => taggedRows(tag).length > 100, { what: 'a hundred rows of the burst', timeout: 20000 }).catch(() => {});
      seen = taggedRows(tag);
      app.child.kill('SIGKILL');
    }
  }
  await waitFor(() => app.exited, { what: 'the killed program to end' });
  assert.ok(seen.length > 100, `only ${seen.length} rows before the kill`);
  assert.equal(sql('PRAGMA integrity_check')[0].integrity_check, 'ok');
  assert.equal(sql('PRAGMA journal_mode')[0].journal_mode, 'wal');
  const after = new Set(taggedRows(tag));
  assert.deepEqual(seen.filter((n) => !after.has(n)), [], 'rows committed before the kill are still there');
});
