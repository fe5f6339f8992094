// The panel's keys as a user presses them, in the real program: Alt+V then
// Enter pastes the copy just made even while another program holds the
// history's lock (its card is there at once, its row written once the lock
// goes), and a click on the favourites heart leaves the list's keys working
// the next time the panel is shown.
import { test as nodeTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { makeProfile, waitFor, windowInfo, x } from './harness.mjs';
import { startSignedIn } from './studioKit.mjs';
import { canWrite, clipboardKit, q } from './clipboardKit.mjs';
import { pointOf, showPanel, showPanelFrom } from './panelKit.mjs';

const test = (name, fn) => nodeTest(name, { timeout: 180000 }, fn);

const profile = makeProfile({
  store: {
    clipboardStore: { content: { autoPaste: 'single', ocr: false, copyPlain: false, pastePlain: false, autoSort: false } },
    globalStore: { appearance: { language: 'en-US' } },
  },
});
const kit = clipboardKit('panel-keys', () => profile);
const { dbFile, sql, waitRow, xclip } = kit;

let app;
let target;

before(async () => {
  app = await startSignedIn({ profile });
  await waitFor(() => dbFile(), { what: 'history database', timeout: 20000 });
  target = await kit.pasteTarget();
});

after(async () => {
  kit.end();
  await app?.stop();
});

/** The texts of the cards, top first. */
const cardTexts = () =>
  app.call('main', `return [...document.querySelectorAll('[data-entry-id]')]
    .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)
    .map((e) => e.innerText)`);

const panelFromTarget = () => showPanelFrom(app, target.wid);

/** Copies `text` and waits for its row. */
async function copied(text) {
  xclip('UTF8_STRING', text);
  return waitRow(`value = ${q(text)}`, `the row of "${text}"`);
}

/** The list's first card is active and drawn on top: the keys act on what the user sees. */
const topActive = (text) =>
  waitFor(
    async () => {
      const [top] = await cardTexts();
      const active = await app.call('main', `return document.querySelector('[data-active="true"]')?.innerText ?? ''`);
      return top?.includes(text) && active.includes(text);
    },
    { what: `"${text}" on top` },
  );

test('Alt+V then Enter pastes the copy just made while another program holds the history locked; its row follows the lock', async () => {
  const tag = `locked-${Date.now()}`;
  await copied(`${tag} before`);
  const holder = spawn('sqlite3', [dbFile()], { stdio: ['pipe', 'ignore', 'ignore'] });
  holder.stdin.write('BEGIN EXCLUSIVE;\n');
  const text = `${tag} just made`;
  try {
    await waitFor(() => !canWrite(dbFile()), { what: 'the other program holding the lock' });
    xclip('UTF8_STRING', text);
    // Its card is there while no row can be written.
    await waitFor(async () => (await cardTexts()).some((t) => t.includes(text)), { what: 'the card of the copy just made', timeout: 10000 });
    await panelFromTarget();
    await topActive(text);
    const mark = target.mark();
    x('xdotool', ['key', 'Return']);
    const pasted = await target.paste(mark);
    assert.equal(pasted.text, text);
    assert.equal(canWrite(dbFile()), false, 'the lock still held while the paste was made');
  } finally {
    holder.stdin.end('COMMIT;\n');
    await new Promise((r) => holder.once('exit', r));
  }
  await waitFor(() => sql(`SELECT id FROM history WHERE value = ${q(text)}`).length > 0, { what: 'the row once the lock went', timeout: 60000 });
  assert.equal(sql(`SELECT id FROM history WHERE value = ${q(text)}`).length, 1, 'one row for the copy');
  assert.ok((await cardTexts()).filter((t) => t.includes(text)).length === 1, 'one card for the copy');
});

test('after two clicks on the favourites heart, Escape, Alt+V, Down and Enter paste the second entry', async () => {
  const tag = `heart-${Date.now()}`;
  await copied(`${tag} second`);
  await copied(`${tag} first`);
  const main = await panelFromTarget();
  await topActive(`${tag} first`);
  const heart = await pointOf(app, '[data-testid="favorite-filter"]');
  // Favourites only (none is one), then everything again: each click seen by the list it reloads.
  for (const cards of [(n) => n === 0, (n) => n > 0]) {
    x('xdotool', ['mousemove', '--sync', heart.x, heart.y, 'click', '1']);
    await waitFor(async () => cards((await cardTexts()).length), { what: 'the list after a click on the heart' });
  }
  await topActive(`${tag} first`);
  x('xdotool', ['key', 'Escape']);
  await waitFor(() => !windowInfo(main).mapped, { what: 'the panel hidden by Escape' });
  x('xdotool', ['windowactivate', '--sync', target.wid]);
  await showPanel(app);
  await topActive(`${tag} first`);
  const mark = target.mark();
  x('xdotool', ['key', 'Down']);
  x('xdotool', ['key', 'Return']);
  const pasted = await target.paste(mark);
  assert.equal(pasted.text, `${tag} second`);
});
