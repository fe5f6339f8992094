// Pasting from the clipboard panel into another program, in the real
// program: a click on a card puts the entry back on the clipboard in its own
// kind and pastes it into the window used before the panel; the card's
// plain-paste button and the panel's plain-paste key put text only; Copy
// puts the entry back and pastes nothing; and the Clipboard settings'
// double-click and plain-paste switch change what a click does.
import { test as nodeTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeProfile, sleep, waitFor, windowInfo, x } from './harness.mjs';
import { openView, pickOption, pointAndClick, startSignedIn } from './studioKit.mjs';
import { clipboardKit, q } from './clipboardKit.mjs';
import { clickCardButton, pointAtCard, scrollToCard, showPanel, showPanelFrom } from './panelKit.mjs';

// A bound for a loaded machine, where signing in takes its time.
const test = (name, fn) => nodeTest(name, { timeout: 180000 }, fn);

const CONTENT = { autoPaste: 'single', ocr: false, copyPlain: false, pastePlain: false, operationButtons: ['copy', 'pastePlain'], autoFavorite: false, deleteConfirm: true, autoSort: false };
const profile = makeProfile({
  store: {
    clipboardStore: { content: CONTENT },
    globalStore: { appearance: { language: 'en-US' }, shortcut: { pastePlain: 'Control+Shift+V' } },
    // The Clipboard settings page is drawn only with this section on.
    betaStore: { visibleSections: { clipboard: true } },
  },
});
const kit = clipboardKit('paste', () => profile);
const { work, dbFile, sql, waitRow, xclip, ownClipboard } = kit;

let app;
let target;
const rows = {};
// What a paste took from the click to the target's report, for the checks that nothing comes.
let pasteMs = 0;

const HTML = '<p>Rent is <b>due</b> on the first</p>';
const HTML_TEXT = 'Rent is due on the first';
const TEXT = 'Clause 14.2 — הסעיף חל על שני הצדדים';
let files;

before(async () => {
  app = await startSignedIn({ profile });
  await waitFor(() => dbFile(), { what: 'history database', timeout: 20000 });
  target = await kit.pasteTarget();

  xclip('UTF8_STRING', TEXT);
  rows.text = await waitRow(`value = ${q(TEXT)}`, 'the text row');
  await ownClipboard([['text/html', HTML], ['UTF8_STRING', HTML_TEXT]]);
  rows.html = await waitRow(`type = 'html'`, 'the HTML row');
  const png = join(work, 'stamp.png');
  execFileSync('convert', ['-size', '40x30', 'xc:#b03060', png]);
  xclip('image/png', readFileSync(png));
  rows.image = await waitRow(`type = 'image'`, 'the image row');
  // A name that has to be percent-encoded in a file URI.
  files = [join(work, 'lease 2026 חוזה.txt'), join(work, 'annex-b.pdf')];
  for (const f of files) writeFileSync(f, 'x');
  xclip('text/uri-list', files.map((f) => `file://${encodeURI(f)}\r\n`).join(''));
  rows.files = await waitRow(`type = 'files'`, 'the files row');
  assert.deepEqual(JSON.parse(rows.files.value), files);
});

after(async () => {
  kit.end();
  await app?.stop();
});

const panelFromTarget = () => showPanelFrom(app, target.wid);

/** Clicks a card's body with the pointer, `clicks` times in a row. */
async function clickCard(id, clicks = 1) {
  await scrollToCard(app, id);
  await pointAtCard(app, id);
  x('xdotool', ['click', '--repeat', String(clicks), '--delay', '80', '1']);
}

/** A selector of the Clipboard settings row titled `title`, which it tags. */
async function settingsRow(title) {
  const tag = title.replaceAll(' ', '-');
  await waitFor(() => app.call('preference', `
    const row = [...document.querySelectorAll('.settings-item')].find((e) => e.querySelector('.ant-list-item-meta-title')?.textContent.trim() === ${JSON.stringify(title)});
    row?.setAttribute('data-row', ${JSON.stringify(tag)});
    return !!row;`), { what: `the settings row ${title}` });
  return `.settings-item[data-row="${tag}"]`;
}

/** Whether the target got Ctrl+V since `mark`. */
const gotPasteKeys = (mark) => target.keys(mark).some((k) => {
  const [, sym, state] = k.split(' ');
  return sym === 'v' && Number(state) & 4;
});

const TEXT_TARGETS = ['UTF8_STRING', 'text/plain;charset=utf-8', 'STRING'];
const uris = (buf) => buf.toString().split(/\r?\n/).filter((l) => l && !l.startsWith('#'));
const pathsOf = (list) => list.map((u) => decodeURIComponent(new URL(u).pathname));

test('a click on a card pastes the entry into the window used before, as its own kind', async () => {
  const cases = [
    ['text', (p) => {
      assert.equal(p.text, TEXT);
      for (const t of TEXT_TARGETS) assert.ok(p.targets.includes(t), t);
      assert.ok(!p.targets.includes('text/html'));
    }],
    ['html', (p) => {
      assert.equal(p.data['text/html'].toString(), HTML);
      assert.equal(p.text, HTML_TEXT);
    }],
    ['image', (p) => {
      const png = p.data['image/png'];
      assert.ok(png, `image/png among ${p.targets}`);
      assert.equal(png.subarray(1, 4).toString(), 'PNG');
      assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [40, 30]);
      assert.equal(p.text, null, 'an image offers no text');
    }],
    ['files', (p) => {
      assert.deepEqual(pathsOf(uris(p.data['text/uri-list'])), files);
      const gnome = p.data['x-special/gnome-copied-files'].toString().split('\n');
      assert.equal(gnome[0], 'copy');
      assert.deepEqual(pathsOf(gnome.slice(1)), files);
      assert.equal(p.text, null, 'a file list offers no text');
    }],
  ];
  for (const [kind, check] of cases) {
    const main = await panelFromTarget();
    const mark = target.mark();
    const t0 = Date.now();
    await clickCard(rows[kind].id);
    const p = await target.paste(mark);
    pasteMs = Math.max(pasteMs, Date.now() - t0);
    try {
      check(p);
    } catch (e) {
      e.message = `${kind}: ${e.message} (${JSON.stringify(p.targets)})`;
      throw e;
    }
    // The paste keys reached the target, and the panel hid on the click.
    assert.ok(gotPasteKeys(mark), `${kind}: Ctrl+V in ${target.keys(mark)}`);
    await waitFor(() => !windowInfo(main).mapped, { what: 'the panel hidden after the paste' });
  }
});

test("a plain paste, from the card's button or the panel's key, puts the entry's text only", async () => {
  assert.ok(pasteMs, 'the pastes by click ran');
  const cases = [
    ['html by the button', () => clickCardButton(app, rows.html.id, 'pastePlain'), HTML_TEXT],
    ['files by Control+Shift+V', async () => {
      // Down moves the active mark; the key pastes the active entry.
      await waitFor(async () => {
        if (await app.call('main', `return document.querySelector('[data-entry-id="${rows.files.id}"]').dataset.active === 'true'`)) return true;
        x('xdotool', ['key', 'Down']);
        return false;
      }, { what: 'the files card active' });
      x('xdotool', ['key', 'ctrl+shift+v']);
    }, files.join('\n')],
  ];
  for (const [what, act, text] of cases) {
    await panelFromTarget();
    x('xdotool', ['windowactivate', '--sync', String(await app.xid('main'))]);
    const mark = target.mark();
    await act();
    const p = await target.paste(mark);
    assert.equal(p.text, text, what);
    assert.deepEqual(p.targets.filter((t) => /html|uri-list|gnome|image/.test(t)), [], `${what}: text targets only, got ${p.targets}`);
  }
});

test('Copy puts the entry back on the clipboard and pastes nothing', async () => {
  assert.ok(pasteMs, 'the pastes by click ran');
  const main = await panelFromTarget();
  xclip('UTF8_STRING', 'something else meanwhile');
  await waitRow(`value = 'something else meanwhile'`, 'the other row');
  // Rows are made in the order of the copies: each entry the pastes above put
  // back on the clipboard was read again before this one, and is still one row.
  // The two plain pastes put texts of their own (the HTML's and the files').
  const kinds = Object.fromEntries(sql(`SELECT type, count(*) AS n FROM history GROUP BY type`).map((r) => [r.type, r.n]));
  assert.deepEqual(kinds, { text: 4, html: 1, image: 1, files: 1 }, 'one row for each entry pasted');
  const mark = target.mark();
  await scrollToCard(app, rows.image.id);
  await clickCardButton(app, rows.image.id, 'copy');
  await waitFor(() => x('xclip', ['-selection', 'clipboard', '-o', '-t', 'TARGETS']).split('\n').includes('image/png'), { what: 'the image on the clipboard' });
  // Nothing is to come: allow three times the slowest paste by click.
  await sleep(3 * pasteMs);
  assert.deepEqual(target.keys(mark), [], 'no keys reached the target');
  assert.equal(windowInfo(main).mapped, true, 'the panel stays shown');
});

test("a pick in the panel while working in the studio's Tools box pastes into that box", async () => {
  assert.ok(pasteMs, 'the pastes by click ran');
  const studio = await app.xid('preference');
  await app.invoke('preference', 'plugin:mor-window|show_window');
  await waitFor(() => windowInfo(studio).mapped, { what: 'the studio shown' });
  // The studio takes its own title at start, without its settings page: one
  // titled only like the product is never remembered.
  await waitFor(() => x('xdotool', ['getwindowname', String(studio)]).trim() !== 'Tervox AI Studio', { what: 'the studio titled' });
  await openView(app, 'prompts/tools', '.tools-textarea');
  // The window is remembered as it comes to the front: the user comes back
  // to it from the other program and clicks into the box.
  x('xdotool', ['windowactivate', '--sync', target.wid]);
  await pointAndClick(app, '.tools-textarea');
  await waitFor(() => app.call('preference', `return document.activeElement?.classList.contains('tools-textarea')`), { what: 'the cursor in the Tools box' });

  const NOTE = 'Clause 9 — נספח ב';
  xclip('UTF8_STRING', NOTE);
  const row = await waitRow(`value = ${q(NOTE)}`, 'the note row');
  const main = await showPanel(app);
  await waitFor(() => app.call('main', `return document.querySelector('[data-entry-id="${row.id}"]')?.dataset.active === 'true'`), { what: 'the note active' });
  const mark = target.mark();
  x('xdotool', ['windowactivate', '--sync', String(main)]);
  x('xdotool', ['key', 'Return']);
  await waitFor(() => app.call('preference', `return document.querySelector('.tools-textarea').value`), { what: 'the paste in the Tools box' })
    .then((value) => assert.equal(value, NOTE));
  assert.equal(await app.call('preference', `return document.activeElement?.classList.contains('tools-textarea')`), true);
  assert.deepEqual(target.keys(mark), [], 'the other program got no keys');
  await waitFor(() => !windowInfo(main).mapped, { what: 'the panel hidden after the paste' });
  // The studio closed again, as the next test expects to find it.
  await app.invoke('preference', 'plugin:mor-window|hide_window');
  await waitFor(() => !windowInfo(studio).mapped, { what: 'the studio hidden' });
});

test('with double click and plain paste chosen in the Clipboard settings, one click only marks and a double click pastes text', async () => {
  assert.ok(pasteMs, 'the pastes by click ran');
  const storeFile = join(profile.data, 'ai.tervox.agent', '.store.json');
  const saved = () => JSON.parse(readFileSync(storeFile, 'utf8')).clipboardStore.content;
  await app.invoke('preference', 'plugin:mor-window|show_window');
  await waitFor(async () => windowInfo(await app.xid('preference')).mapped, { what: 'the studio shown' });
  await openView(app, 'clipboard', '.settings-item');
  await pickOption(app, `${await settingsRow('Automatic paste')} .ant-select`, 'Double click', () => saved().autoPaste === 'double');
  await pointAndClick(app, `${await settingsRow('Paste as plain text')} .ant-switch`);
  await waitFor(() => saved().pastePlain === true, { what: 'the plain-paste switch in the settings file' });
  // The studio closed, as a user leaves it: where it lies over the panel, the clicks would reach it.
  await app.invoke('preference', 'plugin:mor-window|hide_window');
  await waitFor(async () => !windowInfo(await app.xid('preference')).mapped, { what: 'the studio hidden' });

  const main = await panelFromTarget();
  const mark = target.mark();
  await clickCard(rows.html.id);
  await waitFor(() => app.call('main', `return document.querySelector('[data-entry-id="${rows.html.id}"]').dataset.active === 'true'`), { what: 'the card marked' });
  // Nothing is to come: allow three times the slowest paste by click.
  await sleep(3 * pasteMs);
  assert.deepEqual(target.keys(mark), [], 'one click pasted');
  assert.equal(windowInfo(main).mapped, true, 'one click hid the panel');

  await clickCard(rows.html.id, 2);
  const p = await target.paste(mark);
  assert.equal(p.text, HTML_TEXT);
  assert.ok(!p.targets.includes('text/html'), `the switch leaves text only: ${p.targets}`);
});
