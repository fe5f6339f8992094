// A 1 MB text in the real program: the panel lists it by its start, and
// copying, pasting and annotating it work on the whole stored value.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startApp, makeProfile, waitFor } from './harness.mjs';
import { clipboardKit, q } from './clipboardKit.mjs';
import { filler } from '../../bench/payloads.mjs';

let app;
let profile;
const kit = clipboardKit('clip-long', () => profile);
const { dbFile, sql, xclip } = kit;

const tag = `long-${Date.now()}`;
// The end lies far past what a card keeps, so only a whole read finds it.
const VALUE = `START ${tag}\n${filler(1 << 20, 5)}\nEND ${tag}`;
const CARD_TEXT_LIMIT = 10000;

/** What is on CLIPBOARD now, as another program reads it. */
const clipboardText = () => execFileSync('xclip', ['-selection', 'clipboard', '-o'], { encoding: 'utf8', maxBuffer: 8 << 20 });
const longRows = () => sql(`SELECT id, value, note FROM history WHERE search LIKE ${q(`START ${tag}%`)}`);
const inCard = (id, script) => app.call('main', `const card = document.querySelector('[data-entry-id="${id}"]'); ${script}`);

/** Copies a short text and waits for its row: every change before it has been handled by then. */
async function copyShort(text) {
  xclip('UTF8_STRING', text);
  await kit.waitRow(`value = ${q(text)}`, `row of "${text}"`);
}

function search(text) {
  return app.call(
    'main',
    `const i = document.querySelector('[data-testid="search"] input') || document.querySelector('input[data-testid="search"]');
     i.focus(); i.select(); document.execCommand('insertText', false, ${JSON.stringify(text)}); i.blur(); return i.value;`,
  );
}

before(async () => {
  profile = makeProfile();
  // The header's note button, besides the copy button it has by default.
  mkdirSync(join(profile.data, 'ai.tervox.agent'), { recursive: true });
  writeFileSync(join(profile.data, 'ai.tervox.agent', '.store.json'), JSON.stringify({ clipboardStore: { content: { operationButtons: ['copy', 'note'] } } }));
  app = await startApp({ profile });
  await waitFor(() => dbFile() && sql("SELECT name FROM sqlite_master WHERE name = 'history'").length, { what: 'history table', timeout: 20000 });
  await waitFor(() => app.call('main', `return !!document.querySelector('[data-testid="history-list"]')`), { what: 'clipboard panel', timeout: 30000 });
});
after(async () => {
  kit.end();
  await app?.stop();
});

test('a 1 MB copy is listed by its start; copy, paste and a note keep the whole value', async () => {
  xclip('UTF8_STRING', VALUE);
  const [row] = await waitFor(() => longRows()[0] && longRows(), { what: '1 MB row', timeout: 30000 });
  assert.ok(row.value === VALUE, 'the row holds the whole copy');

  // A search for its end loads the entry from the history query.
  await search(`END ${tag}`);
  await waitFor(
    () => app.call('main', `const ids = [...document.querySelectorAll('[data-entry-id]')].map((e) => e.dataset.entryId); return ids.length === 1 && ids[0] === ${JSON.stringify(row.id)};`),
    { what: 'only the long entry listed' },
  );
  const shown = await inCard(row.id, `return card.querySelector('[data-card-text]').textContent;`);
  assert.ok(shown.startsWith(`START ${tag}\n`), 'the card shows the start');
  // Its start, and the ellipsis that says the text goes on.
  assert.ok(shown.length <= CARD_TEXT_LIMIT + 1 && shown.endsWith('\u2026'), `the card holds ${shown.length} characters, ending in ${JSON.stringify(shown.slice(-3))}`);
  assert.ok(!shown.includes(`END ${tag}`));

  // Copy from the card's button: another program then reads the whole value.
  await copyShort(`${tag} before copy`);
  await inCard(row.id, `card.querySelector('[data-button="copy"]').click(); return true;`);
  await waitFor(() => clipboardText().length === VALUE.length, { what: 'the whole value on the clipboard', timeout: 20000 });
  assert.ok(clipboardText() === VALUE, 'copied back byte for byte');

  // A click pastes the entry: it goes on the clipboard whole first.
  await copyShort(`${tag} before paste`);
  await inCard(row.id, `card.querySelector('.history-item').click(); return true;`);
  await waitFor(() => clipboardText().length === VALUE.length, { what: 'the whole value pasted', timeout: 20000 });
  assert.ok(clipboardText() === VALUE, 'pasted byte for byte');

  // The program's own copies of the entry were taken for repeats of it.
  await copyShort(`${tag} after paste`);
  assert.equal(longRows().length, 1, 'one row of the long text');

  // The card's note editor saves the note and leaves the value whole.
  await search(`END ${tag}`);
  await waitFor(() => inCard(row.id, 'return !!card;'), { what: 'long entry listed again' });
  await inCard(row.id, `card.querySelector('[data-button="note"]').click(); return true;`);
  await waitFor(
    () => app.call('main', `const i = document.querySelector('.ant-modal-wrap:not([style*="display: none"]) .ant-modal input'); if (!i || i.offsetParent === null) return false; i.focus(); return document.activeElement === i;`),
    { what: 'note editor open' },
  );
  await app.call('main', `document.execCommand('insertText', false, 'checked clause'); document.querySelector('.ant-modal-wrap:not([style*="display: none"]) .ant-modal-footer .ant-btn-primary').click(); return true;`);
  const noted = await waitFor(() => longRows().find((r) => r.note === 'checked clause'), { what: 'note saved' });
  assert.ok(noted.value === VALUE, 'the value is still whole');
  assert.equal(longRows().length, 1);
});
