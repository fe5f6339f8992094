// Long texts in the list: the page query carries only their start, and every
// use of an entry, and the repeat check of a new copy, goes by the whole
// stored value. Over a real SQLite.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSqlDriver } from './testing/sqliteDriver';

const driver = createSqlDriver();
const sent = vi.hoisted(() => [] as Array<[string, Record<string, unknown>]>);
vi.mock('../platform/sql', () => ({
  load: (url: string) => driver.load(url),
  execute: (db: string, q: string, v: unknown[]) => driver.execute(db, q, v),
  select: (db: string, q: string, v: unknown[]) => driver.select(db, q, v),
  onSetAside: async () => () => undefined,
}));
vi.mock('../platform/core', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  invoke: vi.fn(async (cmd: string, args: Record<string, unknown>) => {
    const name = cmd.split('|').at(-1) as string;
    sent.push([name, args]);
    return name === 'resolve_directory' ? '/home/u/Downloads' : null;
  }),
}));
vi.mock('../platform/app', () => ({ getName: async () => 'Tervox AI Studio' }));

import { clipboardStore } from './clipboardStore';
import { globalStore } from '../shell/stores/stores';
import { exportAsFile, openInBrowser } from './cardActions';
import { executeSql, resetHistoryDb } from './historyDb';
import { firstChars, PREVIEW_CHARS, selectHistory, wholeEntry } from './historyListing';
import { insertHistory } from './historyWrites';
import type { HistoryEntry } from './rowCheck';
import { createPanelState, handleNewEntry } from './panelState';
import type { ReadEntry } from './read';
import { pasteEntry, writeClipboard } from './writeBack';

const URL = 'sqlite:/data/Tervox AI Studio.db';
const MB = 1024 * 1024;
const big = (seed: string, length = MB) => (seed + ' '.repeat(9) + 'x').repeat(Math.ceil(length / (seed.length + 10))).slice(0, length);

let clock = 0;
function row(id: string, type: HistoryEntry['type'], value: string, search = value, extra: Partial<HistoryEntry> = {}): HistoryEntry {
  clock += 1;
  const createTime = `2025-01-01 00:00:${String(clock % 60).padStart(2, '0')}`;
  const group = type === 'image' || type === 'files' ? type : 'text';
  return { id, type, group, value, search, count: search.length, favorite: false, createTime, ...extra } as HistoryEntry;
}

const stored = async (id: string) => (await executeSql('SELECT value, search, note FROM history WHERE id = ?;', [id]))?.[0];
const listed = async (id: string) => (await selectHistory('history')).find((e) => e.id === id)!;

beforeEach(async () => {
  globalStore.env.saveDataDir = '/data';
  clipboardStore.content.pastePlain = false;
  clipboardStore.content.autoSort = false;
  resetHistoryDb();
  await executeSql('SELECT 1');
  sent.length = 0;
  clock = 0;
});
afterEach(() => driver.close());

describe('the start of a text', () => {
  it.each([
    ['short', 'abc', 5, 'abc', false],
    ['exactly the limit', 'abcde', 5, 'abcde', false],
    ['one over', 'abcdef', 5, 'abcde', true],
    ['pairs count once', '😀😀😀', 3, '😀😀😀', false],
    ['a pair is never split', 'a😀b😀', 2, 'a😀', true],
    ['a lone half, a NUL, quotes and escapes stay as they are', 'a\ud800\u0000"\\n\ud800', 5, 'a\ud800\u0000"\\', true],
  ])('%s', (_name, text, limit, start, cut) => {
    expect(firstChars(text, limit)).toEqual({ text: start, cut });
  });
});

describe('the list query', () => {
  const text = PREVIEW_CHARS.text;
  const rich = PREVIEW_CHARS.rich;
  // id, stored row, the listed value's length, the listed search text's length, partial.
  const cases: Array<[string, HistoryEntry, number, number, boolean]> = [
    ['a short text', row('short', 'text', 'hello'), 5, 5, false],
    ['a text of exactly the limit', row('edge', 'text', 'a'.repeat(text)), text, text, false],
    ['a text one character over', row('over', 'text', 'a'.repeat(text + 1)), text, text, true],
    ['a megabyte text', row('mb', 'text', big('motion')), text, text, true],
    ['a text of characters outside the BMP', row('astral', 'text', '😀'.repeat(text + 5)), 2 * text, 2 * text, true],
    ['a megabyte of HTML, cut where rich text is converted', row('html', 'html', `<p>${big('brief')}</p>`, big('brief')), rich, rich, true],
    ['RTF whose text alone is long', row('rtf', 'rtf', '{\\rtf1 x}', 'y'.repeat(rich + 1)), 9, rich, true],
    ['a long file list, read whole', row('files', 'files', JSON.stringify(Array.from({ length: 2000 }, (_, i) => `/home/u/${'d'.repeat(20)}/${i}.docx`)), 'names'), -1, 5, false],
    ['an image with a long recognised text, read whole', row('image', 'image', '1.png', 'z'.repeat(text + 1)), 5, text + 1, false],
  ];

  it.each(cases)('lists %s by what its card shows', async (_name, entry, valueLength, searchLength, partial) => {
    await insertHistory('history', entry);
    const got = await listed(entry.id);
    expect(got.unreadable).toBeUndefined();
    expect(got.value.length).toBe(valueLength < 0 ? entry.value.length : valueLength);
    expect(got.search.length).toBe(searchLength);
    expect(entry.value.startsWith(got.value) && entry.search.startsWith(got.search)).toBe(true);
    expect(Boolean(got.partial)).toBe(partial);
    const whole = await wholeEntry(got);
    expect([whole.value, whole.search]).toEqual([entry.value, entry.search]);
    expect(whole.partial).toBeUndefined();
  });

  it.each([
    ['a cut text, by its plain text', row('cut', 'text', 'k'.repeat(30), 'k'.repeat(30), { subtype: 'cut', count: 90 }), 30],
    ['a cut rich text, by its plain text', row('cutHtml', 'html', `<p>${'k'.repeat(20)}</p>`, 'k'.repeat(12), { subtype: 'cut', count: 90 }), 12],
    ['a whole text, by nothing', row('whole', 'text', 'k'.repeat(30)), null],
  ])('lists %s kept', async (_name, entry, kept) => {
    await insertHistory('history', entry);
    expect((await listed(entry.id)).kept ?? null).toBe(kept);
  });

  it('finds a row by text beyond its start and lists it cut', async () => {
    const value = `${big('lease')}closing clause`;
    await insertHistory('history', row('far', 'text', value));
    await insertHistory('history', row('near', 'text', 'other'));
    const found = await selectHistory('history', { search: 'closing clause', limit: 50 });
    expect(found.map((e) => [e.id, e.value.length, e.partial])).toEqual([['far', PREVIEW_CHARS.text, true]]);
  });

  it('tells of a row deleted before its whole value is read', async () => {
    await insertHistory('history', row('gone', 'text', big('gone')));
    const got = await listed('gone');
    await executeSql("DELETE FROM history WHERE id = 'gone';");
    await expect(wholeEntry(got)).rejects.toThrow('no longer in the history');
  });
});

describe('using a listed entry', () => {
  const value = big('tenant');

  it.each([
    ['copy', (e: HistoryEntry) => writeClipboard(e), 'write_text', { value }],
    ['paste', (e: HistoryEntry) => pasteEntry(e), 'write_text', { value }],
    ['paste as plain text', (e: HistoryEntry) => pasteEntry(e, true), 'write_text', { value }],
    ['export', (e: HistoryEntry) => exportAsFile(e), 'write_text_file', { path: '/home/u/Downloads/Tervox AI Studio_ mb.txt', data: value }],
  ] as const)('%s writes the whole value', async (_name, use, command, args) => {
    await insertHistory('history', row('mb', 'text', value));
    await use(await listed('mb'));
    expect(sent.filter(([name]) => name === command).map(([, a]) => a)).toEqual([args]);
  });

  it('puts rich text back whole, with its whole plain text', async () => {
    const html = `<p>${value}</p>`;
    await insertHistory('history', row('html', 'html', html, value));
    await writeClipboard(await listed('html'));
    expect(sent.filter(([name]) => name === 'write_html').map(([, a]) => a)).toEqual([{ text: value, html }]);
  });

  it('opens a long link whole', async () => {
    const link = `https://example.org/${'a'.repeat(PREVIEW_CHARS.text)}`;
    await insertHistory('history', row('url', 'text', link, link, { subtype: 'url' }));
    await openInBrowser(await listed('url'));
    expect(sent.filter(([name]) => name === 'open').map(([, a]) => a)).toEqual([expect.objectContaining({ path: link })]);
  });
});

describe('a new copy beside listed long texts', () => {
  const text = (v: string): ReadEntry => ({ type: 'text', group: 'text', value: v, search: v, count: v.length, subtype: undefined });
  const rows = async () => (await executeSql('SELECT id, value FROM history ORDER BY rowid;'))!.map((r) => r.value as string);

  async function panelWith(values: string[]) {
    for (const [i, v] of values.entries()) await insertHistory('history', row(`r${i}`, 'text', v));
    const state = createPanelState();
    state.list = await selectHistory('history');
    return state;
  }

  const A = big('court');
  const B = big('court') + ' and more';
  it.each([
    ['the newest entry again is dropped', [A], A, [A], ['r0']],
    ['only the start of the newest entry is stored', [A], A.slice(0, PREVIEW_CHARS.text), [A, A.slice(0, PREVIEW_CHARS.text)], null],
    ['a longer text with the same start is stored', [A], B, [A, B], null],
    ['an older entry again is dropped with re-sorting off', [A, 'short'], A, [A, 'short'], ['r1', 'r0']],
  ])('%s', async (_name, before, copy, after, listIds) => {
    const state = await panelWith(before);
    const kept = await handleNewEntry(state, text(copy));
    await kept?.write();
    expect(await rows()).toEqual(after);
    if (listIds) expect(state.list.map((e) => e.id)).toEqual(listIds);
    else expect((await wholeEntry(state.list[0])).value).toBe(copy);
  });

  // LibreOffice ended its HTML with a NUL, which rows stored before it was
  // dropped still hold; the same copy read now comes without it.
  const html = (v: string): ReadEntry => ({ type: 'html', group: 'text', value: v, search: 'doc', count: 3 });
  it.each([
    ['a short', '<p>doc</p>'],
    ['a long', `<p>${big('doc')}</p>`],
  ])('%s HTML row stored with its closing NUL is the same copy after a reload', async (_name, value) => {
    await insertHistory('history', row('r0', 'html', `${value}\u0000`, 'doc'));
    const state = createPanelState();
    state.list = await selectHistory('history');
    expect(await handleNewEntry(state, html(value))).toBeUndefined();
    expect(await rows()).toHaveLength(1);
  });

  it('lists a new long copy by its start, used whole and dropped when copied again', async () => {
    const state = await panelWith(['short']);
    const kept = await handleNewEntry(state, text(B));
    await kept?.write();
    const [top] = state.list;
    expect(top).toMatchObject({ id: kept?.id, partial: true, value: firstChars(B, PREVIEW_CHARS.text).text });
    expect(top.search.length).toBeLessThanOrEqual(PREVIEW_CHARS.text);
    expect(await wholeEntry(top)).toMatchObject({ value: B, search: B });
    expect(await handleNewEntry(state, text(B))).toBeUndefined();
    expect(await rows()).toEqual(['short', B]);
  });

  it('moves an older entry to the top with re-sorting on, keeping its row', async () => {
    clipboardStore.content.autoSort = true;
    const state = await panelWith([A, 'short']);
    expect(await handleNewEntry(state, text(A))).toBeUndefined();
    expect(state.list.map((e) => e.id)).toEqual(['r0', 'r1']);
    expect(await rows()).toEqual([A, 'short']);
    expect((await stored('r0'))?.value).toBe(A);
  });

  it('makes rows of changes that arrive together in their order, none twice', async () => {
    const state = await panelWith([A]);
    // The first waits for the stored value; the others must wait behind it.
    const all = [text(B), text('two'), text(B), text(A), text('three')].map((e) => handleNewEntry(state, e));
    expect(state.list).toHaveLength(1);
    for (const kept of await Promise.all(all)) await kept?.write();
    expect(await rows()).toEqual([A, B, 'two', 'three']);
    expect(state.list.map((e) => e.value.slice(0, 5))).toEqual(['three', 'two', 'court', 'court']);
  });
});
