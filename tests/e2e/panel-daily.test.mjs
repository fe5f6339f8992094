// The clipboard panel's daily use with real keys and a real pointer: a
// search typed into its field, in English and in Hebrew, and the marks a
// user puts on a card (a favourite from the card's own star, a note from its
// own button), seen on the card and again after a restart.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { makeProfile, sleep, startApp, waitFor, x } from './harness.mjs';
import { clickCardButton, pointOf, SEARCH_INPUT, shownIds, showPanel, typeSearch, typeText } from './panelKit.mjs';
import { clipboardKit, q } from './clipboardKit.mjs';

let app;
// The card's own star and note buttons are shown (a user's choice in the settings).
const CONTENT = { autoPaste: 'single', ocr: true, copyPlain: false, pastePlain: false, operationButtons: ['copy', 'note', 'star'], autoFavorite: false, deleteConfirm: true, autoSort: false };
const profile = makeProfile({ store: { clipboardStore: { content: CONTENT } } });
const kit = clipboardKit('panel-daily', () => profile);
const { dbFile, sql, xclip, waitRow } = kit;

const COPIES = {
  lease: 'Quarterly lease renewal notice for the tenant',
  hebrew: 'החוזה נחתם על ידי שני הצדדים ונשלח לעיון',
  invoice: 'Invoice for March legal services',
};
const ids = {};

const idsOf = (...names) => names.map((n) => ids[n]).sort();

before(async () => {
  app = await startApp({ profile });
  await waitFor(() => dbFile(), { what: 'history database', timeout: 20000 });
  for (const [name, text] of Object.entries(COPIES)) {
    xclip('UTF8_STRING', text);
    ids[name] = (await waitRow(`value = ${q(text)}`, `row of ${name}`)).id;
  }
  await waitFor(async () => (await shownIds(app)).length === 3, { what: 'three cards' });
});

after(async () => {
  kit.end();
  await app?.stop();
});

test('a search typed into the field shows the entries holding the word, in English and in Hebrew', async () => {
  await showPanel(app);
  const cases = [
    ['lease', ['lease']],
    ['LEGAL', ['invoice']],
    ['נחתם', ['hebrew']],
    ['הצדדים ונשלח', ['hebrew']],
    ['nowhere-to-be-found', []],
    ['', ['lease', 'hebrew', 'invoice']],
  ];
  for (const [typed, names] of cases) {
    await typeSearch(app, typed);
    const want = JSON.stringify(idsOf(...names));
    await waitFor(async () => JSON.stringify(await shownIds(app)) === want, { what: `the cards for "${typed}"` }).catch(async (e) => {
      throw new Error(`${e.message}; shown ${JSON.stringify(await shownIds(app))}, want ${want}`);
    });
  }
});

test('a copy made while a search is typed shows on top though it does not match', async () => {
  await showPanel(app);
  await typeSearch(app, 'lease');
  await waitFor(async () => JSON.stringify(await shownIds(app)) === JSON.stringify(idsOf('lease')), { what: 'the search result' });
  const copy = 'Parking permit for the second floor';
  xclip('UTF8_STRING', copy);
  ids.parking = (await waitRow(`value = ${q(copy)}`, 'row of the copy')).id;
  const top = () =>
    app.call('main', `const cards = [...document.querySelectorAll('[data-entry-id]')];
      cards.sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top);
      return cards.map((c) => c.dataset.entryId)`);
  await waitFor(async () => JSON.stringify(await top()) === JSON.stringify([ids.parking, ids.lease]), { what: 'the copy above the result' }).catch(async (e) => {
    throw new Error(`${e.message}; shown ${JSON.stringify(await top())}`);
  });
  assert.equal(await app.call('main', `return document.querySelector(${JSON.stringify(SEARCH_INPUT)}).value`), 'lease', 'the search stays');
  await typeSearch(app, '');
  await waitFor(async () => (await shownIds(app)).length === 4, { what: 'every card again' });
});

const NOTE = 'Call the tenant ליום שני';
const marks = (id) =>
  app.call('main', `const card = document.querySelector('[data-entry-id="${id}"]');
    return card && { note: card.querySelector('[data-layer="note"]')?.textContent.trim() ?? null,
      star: card.querySelector('[data-button="star"]')?.className.includes('star-fill') ?? null }`);

test("a favourite from the card's star and a note from its button show on the card and stay after a restart", async () => {
  await showPanel(app);
  const id = ids.lease;
  await clickCardButton(app, id, 'star');
  await waitFor(() => sql(`SELECT favorite FROM history WHERE id = ${q(id)}`)[0]?.favorite === 1, { what: 'the favourite stored' });

  await clickCardButton(app, id, 'note');
  await waitFor(() => app.call('main', `return !!document.activeElement?.matches('.ant-modal input')`), { what: 'the note editor focused' });
  typeText(NOTE);
  await waitFor(() => app.call('main', `return document.querySelector('.ant-modal input').value === ${JSON.stringify(NOTE)}`), { what: 'the note typed' });
  const ok = await pointOf(app, '.ant-modal-footer .ant-btn-primary');
  x('xdotool', ['mousemove', '--sync', ok.x, ok.y, 'click', '1']);
  await waitFor(() => sql(`SELECT note FROM history WHERE id = ${q(id)}`)[0]?.note === NOTE, { what: 'the note stored' });

  // The pointer off the cards: a hovered card shows its content over its note.
  x('xdotool', ['mousemove', '0', '0']);
  await waitFor(async () => JSON.stringify(await marks(id)) === JSON.stringify({ note: NOTE, star: true }), { what: 'both marks on the card' });
  assert.deepEqual(await marks(ids.invoice), { note: null, star: false }, 'the other cards are unmarked');

  await app.stop();
  app = await startApp({ profile });
  await waitFor(async () => JSON.stringify(await marks(id)) === JSON.stringify({ note: NOTE, star: true }), { what: 'both marks after the restart' });
  // The favourites filter shows the marked entry alone.
  await showPanel(app);
  const filter = await pointOf(app, '[data-testid="favorite-filter"]');
  x('xdotool', ['mousemove', '--sync', filter.x, filter.y, 'click', '1']);
  await waitFor(async () => JSON.stringify(await shownIds(app)) === JSON.stringify([id]), { what: 'only the favourite under the filter' });
  // A copy made meanwhile is kept, but the filter still shows favourites only.
  const later = 'Copied while only favourites are listed';
  xclip('UTF8_STRING', later);
  await waitRow(`value = ${q(later)}`, 'the copy stored');
  await sleep(500); // nothing is to come: allow the time the card would take to show
  assert.deepEqual(await shownIds(app), [id]);
});
