// Copied pictures with text in the real program: the OCR program's reading
// becomes the row's search text (a QR code's text when there is one), the
// card's menu offers it, a search typed in the panel finds the picture by a
// word of it, and the menu's "Paste OCR Text" pastes it into another window.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { fixture, makeProfile, startApp, waitFor, windowInfo, x } from './harness.mjs';
import { clipboardKit } from './clipboardKit.mjs';
import { openCardMenu, shownIds, showPanel, typeSearch } from './panelKit.mjs';

let app;
const profile = makeProfile();
const kit = clipboardKit('ocr', () => profile);
const { work, dbFile, sql, xclip, waitRow } = kit;

const QR_TEXT = 'https://tervox.example/lease-7741';
const pictures = {};

before(async () => {
  // Pango lays the Hebrew line out right to left, as a page would show it.
  pictures.text = join(work, 'text.png');
  execFileSync('convert', ['-background', 'white', '-fill', 'black', '-font', 'DejaVu Sans', '-pointsize', '40', 'pango:Lease renewal 2026\nחוזה שכירות חדש', pictures.text]);
  const qr = join(work, 'qr.png');
  execFileSync('qrencode', ['-s', '6', '-o', qr, QR_TEXT]);
  pictures.qr = join(work, 'text-and-qr.png');
  execFileSync('convert', [pictures.text, qr, '-background', 'white', '-gravity', 'center', '-append', pictures.qr]);
  app = await startApp({ profile });
  await waitFor(() => dbFile(), { what: 'history database', timeout: 20000 });
});

after(async () => {
  kit.end();
  await app?.stop();
});

const rows = {};

test("a copied picture's text becomes its search text; with a QR code, the code's text", async () => {
  for (const [name, check] of [
    ['text', (s) => /Lease renewal 2026/.test(s) && /חוזה שכירות/.test(s)],
    ['qr', (s) => s === QR_TEXT],
  ]) {
    xclip('image/png', execFileSync('cat', [pictures[name]]));
    const row = await waitRow(`type = 'image' AND search != '' AND id NOT IN (${Object.values(rows).map((r) => `'${r.id}'`).join(',') || "''"})`, `the ${name} picture's text`, 60000);
    assert.ok(check(row.search), `${name}: ${JSON.stringify(row.search)}`);
    rows[name] = row;
  }
  assert.equal(sql(`SELECT COUNT(*) AS n FROM history WHERE type = 'image'`)[0].n, 2);
});

test('a search typed in the panel finds each picture by a word of its text', async () => {
  assert.ok(rows.qr, 'the pictures are stored');
  await showPanel(app);
  for (const [typed, names] of [
    ['שכירות', ['text']],
    ['renewal', ['text']],
    ['lease-7741', ['qr']],
  ]) {
    await typeSearch(app, typed);
    const want = JSON.stringify(names.map((n) => rows[n].id).sort());
    await waitFor(async () => JSON.stringify(await shownIds(app)) === want, { what: `the pictures for "${typed}"` });
  }
  await typeSearch(app, '');
  await waitFor(async () => (await shownIds(app)).length === 2, { what: 'both pictures again' });
});

test("the menu's Paste OCR Text pastes the picture's text into the window used before the panel", async () => {
  assert.ok(rows.text, 'the pictures are stored');
  const target = spawn(fixture('paste-target'), [], { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  target.stdout.on('data', (d) => (out += d));
  try {
    const wid = await waitFor(() => out.match(/READY (\d+)/)?.[1], { what: 'the paste target' });
    // The other window takes the focus (the panel hides on losing it); the
    // panel shown from there pastes into it.
    const main = await app.xid('main');
    x('xdotool', ['windowactivate', '--sync', wid]);
    await waitFor(() => !windowInfo(main).mapped, { what: 'the panel hidden' });
    await showPanel(app);
    await openCardMenu(app, rows.text.id);
    // Copy, Add Note, Paste OCR Text: the third item, there only for a picture with text.
    x('xdotool', ['key', 'Down', 'Down', 'Down', 'Return']);
    const hex = await waitFor(() => out.match(/PASTE ([0-9a-f]*)/)?.[1], { what: 'text pasted into the target', timeout: 15000 });
    assert.equal(Buffer.from(hex, 'hex').toString(), rows.text.search);
  } finally {
    target.kill();
  }
});
