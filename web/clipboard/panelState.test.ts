// How the panel takes new entries in: placing, trimming, quick paste, image
// recognition, and loading while copies arrive.
import { beforeEach, describe, expect, it, vi } from 'vitest';

const db = vi.hoisted(() => ({
  insertHistory: vi.fn(async () => {}),
  updateHistory: vi.fn(async () => {}),
  selectHistory: vi.fn(async (): Promise<unknown[]> => []),
  ensureHistoryIndexes: vi.fn(async () => {}),
  trimHistory: vi.fn(async () => 0),
  deleteHistory: vi.fn(async () => {}),
  executeSql: vi.fn(async () => [{ total: 0 }]),
}));
vi.mock('./historyDb', async (o) => ({ ...(await o<object>()), ensureHistoryIndexes: db.ensureHistoryIndexes, executeSql: db.executeSql }));
vi.mock('./historyListing', async (o) => ({ ...(await o<object>()), selectHistory: db.selectHistory }));
vi.mock('./historyWrites', async (o) => ({ ...(await o<object>()), insertHistory: db.insertHistory, updateHistory: db.updateHistory }));
vi.mock('./historyImages', async (o) => ({ ...(await o<object>()), trimHistory: db.trimHistory, deleteHistory: db.deleteHistory }));
vi.mock('../platform/sql', () => ({}));
vi.mock('../platform/fs', () => ({}));
const ocr = vi.hoisted(() => ({ answer: vi.fn(async (_path: string) => '') }));
vi.mock('../platform/ocr', () => ({ systemOcr: ocr.answer }));
vi.mock('../platform/app', () => ({}));
vi.mock('../platform/path', () => ({}));

import { clipboardStore } from './clipboardStore';
import { globalStore } from '../shell/stores/stores';
import { createPanelState, getList, handleNewEntry, holdNewCards, quickPasteEntry, quickPasteKeysFor, removeEntry, TRIM_DELAY_MS, updateEntry } from './panelState';
import { wholeEntry } from './historyListing';
import type { ReadEntry } from './read';

const text = (value: string): ReadEntry => ({ type: 'text', group: 'text', value, search: value, count: value.length, subtype: undefined });

describe('new entries in the panel', () => {
  beforeEach(() => {
    db.insertHistory.mockReset();
    db.insertHistory.mockImplementation(async () => {});
    db.updateHistory.mockClear();
    clipboardStore.content.autoSort = false;
  });

  // The cards of one turn go on the list together, at the end of the turn.
  const turn = () => new Promise((r) => setTimeout(r, 0));

  /** Takes the copies in one turn, then writes their rows as the drain does. */
  async function copyAll(values: string[], autoSort: boolean) {
    clipboardStore.content.autoSort = autoSort;
    const state = createPanelState();
    const rows = values.map((v, i) => handleNewEntry(state, text(v), new Date(2025, 0, 1, 0, 0, i)));
    await Promise.all(rows.map(async (row) => (await row)?.write()));
    await turn();
    return state;
  }

  it('drops a copy of the newest entry', async () => {
    const state = await copyAll(['A', 'A'], true);
    expect(state.list.map((e) => e.value)).toEqual(['A']);
    expect(db.insertHistory).toHaveBeenCalledTimes(1);
  });

  it('drops A, B, A with re-sorting off', async () => {
    const state = await copyAll(['A', 'B', 'A'], false);
    expect(state.list.map((e) => e.value)).toEqual(['B', 'A']);
    expect(db.insertHistory).toHaveBeenCalledTimes(2);
    expect(db.updateHistory).not.toHaveBeenCalled();
  });

  it('moves A to the top with a new time with re-sorting on', async () => {
    const state = await copyAll(['A', 'B', 'A'], true);
    expect(state.list.map((e) => e.value)).toEqual(['A', 'B']);
    expect(state.list[0].createTime).toBe('2025-01-01 00:00:02');
    expect(db.insertHistory).toHaveBeenCalledTimes(2);
    expect(db.updateHistory).toHaveBeenCalledWith('history', { id: state.list[0].id, createTime: '2025-01-01 00:00:02' });
  });

  it.each([
    ['a search it matches', { search: 'NEEDLE' }, 'a needle', true],
    ['a search it does not match', { search: 'needle' }, 'hay', true],
    ['another group', { group: 'image' as const }, 'a needle', false],
    ['its group and a search it does not match', { group: 'text' as const, search: 'need' }, 'hay', true],
    ['favourites only', { favorite: true }, 'hay', false],
    ['favourites only and a search', { favorite: true, search: 'hay' }, 'hay', false],
  ])('with %s, stores the copy and shows it on top unless its group or favourites-only hide it', async (_name, filters, value, shown) => {
    const state = createPanelState();
    Object.assign(state, filters);
    await (await handleNewEntry(state, text(value)))?.write();
    await turn();
    expect(state.list.map((e) => e.value)).toEqual(shown ? [value] : []);
    expect(db.insertHistory).toHaveBeenCalledWith('history', expect.objectContaining({ value, favorite: false }));
  });

  it('stores a long text read by its start whole and lists its start alone', async () => {
    const start = 'word '.repeat(8000);
    const whole = { length: 1 << 20, digest: 'd1' };
    const state = createPanelState();
    const row = await handleNewEntry(state, { ...text(start), count: whole.length, whole });
    await turn();
    // Until its row is written, a paste takes the whole text by its token.
    expect(await wholeEntry(state.list[0])).toMatchObject({ value: whole, search: whole });
    await row!.write();
    expect(db.insertHistory).toHaveBeenCalledWith('history', expect.objectContaining({ value: start, search: start, count: whole.length, whole }));
    const [listed] = state.list;
    expect(listed).toMatchObject({ partial: true, count: whole.length });
    expect(listed.value.length).toBeLessThan(start.length);
    expect('whole' in listed).toBe(false);
    expect(listed.unwritten).toBeUndefined();
  });

  it('trims the table once after a burst of written copies', async () => {
    vi.useFakeTimers();
    try {
      db.trimHistory.mockClear();
      const state = createPanelState();
      for (const v of ['A', 'B', 'C']) {
        await (await handleNewEntry(state, text(v)))?.write();
        await vi.advanceTimersByTimeAsync(TRIM_DELAY_MS / 2);
      }
      expect(db.trimHistory).not.toHaveBeenCalled();
      await vi.advanceTimersByTimeAsync(TRIM_DELAY_MS);
      expect(db.trimHistory).toHaveBeenCalledTimes(1);
      expect(db.trimHistory).toHaveBeenCalledWith(1000, true);
    } finally {
      vi.useRealTimers();
    }
  });

  it('shows a copy at once and keeps its card while its row waits; tells of the wait until a write works', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const state = createPanelState();
    db.insertHistory.mockImplementationOnce(async () => {
      throw new Error('error returned from database: (code: 5) database is locked');
    });
    const waiting = (await handleNewEntry(state, text('waiting')))!;
    const after = (await handleNewEntry(state, text('after')))!;
    await turn();
    expect(state.list.map((e) => e.value)).toEqual(['after', 'waiting']);
    await expect(waiting.write()).rejects.toThrow('locked');
    expect(state.list.map((e) => e.value)).toEqual(['after', 'waiting']);
    expect(state.historyWriteFailed).toBe(true);
    // A repeat is told by the cards whose rows are on their way.
    expect(await handleNewEntry(state, text('after'))).toBeUndefined();
    await waiting.write();
    await after.write();
    expect(await waiting.written).toBe(true);
    expect(state.historyWriteFailed).toBe(false);
    expect(db.insertHistory).toHaveBeenCalledTimes(3);
  });

  it('sends the row of a copy with none on its way at once, before its card is listed, and only once', async () => {
    const state = createPanelState();
    const listedAtInsert: number[] = [];
    db.insertHistory.mockImplementation(async () => void listedAtInsert.push(state.list.length));
    const first = (await handleNewEntry(state, text('first')))!;
    const second = (await handleNewEntry(state, text('second')))!;
    await turn();
    expect(listedAtInsert).toEqual([0]);
    expect(state.list.map((e) => e.value)).toEqual(['second', 'first']);
    await first.write();
    await second.write();
    expect(listedAtInsert).toEqual([0, 2]);
    expect(await first.written).toBe(true);
    expect(await second.written).toBe(true);
  });

  it('takes the card back of a copy given up, and the active mark to the first card', async () => {
    const state = createPanelState();
    const lost = (await handleNewEntry(state, text('lost')))!;
    await turn();
    state.activeId = lost.id;
    lost.drop!(new Error('too large'));
    expect(state.list).toEqual([]);
    expect(state.activeId).toBeUndefined();
    expect(await lost.written).toBe(false);
    // The same text copied again is a new copy, not a repeat of the one gone.
    expect(await handleNewEntry(state, text('lost'))).toBeDefined();
  });

  it.each([
    ['before its insert starts', false],
    ['while its insert is on its way', true],
  ])('writes what was done to a card %s: a favourite, a note, a deletion', async (_name, inFlight) => {
    const inserts: Array<() => void> = [];
    const land = () => inserts.forEach((done) => done());
    db.insertHistory.mockImplementation(() => (inFlight ? new Promise<void>((r) => void inserts.push(r)) : Promise.resolve()));
    db.deleteHistory.mockClear();
    const state = createPanelState();
    // A row on its way ahead: the next ones wait for their writer.
    const first = (await handleNewEntry(state, text('first')))!;
    const kept = (await handleNewEntry(state, text('kept')))!;
    const gone = (await handleNewEntry(state, text('gone')))!;
    await turn();
    const writes = inFlight ? [first.write(), kept.write(), gone.write()] : [];
    updateEntry(state, kept.id, { favorite: true, note: 'n' });
    removeEntry(state, gone.id);
    if (!inFlight) writes.push(first.write(), kept.write(), gone.write());
    land();
    await Promise.all(writes);
    expect(state.list.map((e) => e.value)).toEqual(['kept', 'first']);
    if (inFlight) {
      expect(db.updateHistory).toHaveBeenCalledWith('history', { id: kept.id, favorite: true, note: 'n' });
      expect(db.deleteHistory).toHaveBeenCalledWith('history', expect.objectContaining({ id: gone.id }));
    } else {
      expect(db.insertHistory).toHaveBeenCalledTimes(2);
      expect(db.insertHistory).toHaveBeenLastCalledWith('history', expect.objectContaining({ id: kept.id, favorite: true, note: 'n' }));
    }
    expect(await gone.written).toBe(false);
  });

  it('keeps the cards of copies whose rows wait over a reload, in their filters', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    db.insertHistory.mockImplementation(async () => {
      throw new Error('error returned from database: (code: 5) database is locked');
    });
    db.selectHistory.mockResolvedValue([{ ...text('older'), id: 'old', favorite: 0, createTime: '2020-01-01 00:00:00' }]);
    try {
      const state = createPanelState();
      state.favorite = true;
      const waiting = (await handleNewEntry(state, text('waiting')))!;
      await waiting.write().catch(() => {});
      await getList(state);
      expect(state.list.map((e) => e.value)).toEqual(['older']);
      state.favorite = false;
      await getList(state);
      expect(state.list.map((e) => e.value)).toEqual(['waiting', 'older']);
    } finally {
      db.selectHistory.mockImplementation(async () => []);
    }
  });

  it('lists held cards together at the release, newest first, judging repeats, changes and removals against them meanwhile', async () => {
    const state = await copyAll(['old'], false);
    const release = holdNewCards(state);
    const taken = [];
    for (const v of ['A', 'B', 'B', 'C']) taken.push(await handleNewEntry(state, text(v)));
    await turn();
    expect(state.list.map((e) => e.value)).toEqual(['old']);
    expect(taken.map((t) => t !== undefined)).toEqual([true, true, false, true]);
    updateEntry(state, taken[0]!.id, { note: 'kept' });
    removeEntry(state, taken[3]!.id);
    release();
    release(); // a second release does nothing
    expect(state.list.map((e) => [e.value, e.note ?? ''])).toEqual([['B', ''], ['A', 'kept'], ['old', '']]);
    // Without a hold the next copy is listed at the end of its turn again.
    await handleNewEntry(state, text('D'));
    await turn();
    expect(state.list[0].value).toBe('D');
  });

  it('gives every stored entry a fresh 21-character id', async () => {
    const state = await copyAll(['A', 'B'], false);
    const [a, b] = state.list;
    expect(a.id).toMatch(/^[A-Za-z0-9_-]{21}$/);
    expect(a.id).not.toBe(b.id);
  });
});

describe('quick paste', () => {
  it('registers nine keys only while enabled', () => {
    expect(quickPasteKeysFor(true, 'Command+Shift')).toEqual(Array.from({ length: 9 }, (_, i) => `Command+Shift+${i + 1}`));
    expect(quickPasteKeysFor(false, 'Command+Shift')).toEqual([]);
  });

  it('finds nothing beyond the loaded entries', () => {
    const list = ['a', 'b', 'c', 'd', 'e'].map((v) => ({ ...text(v), id: v })) as never[];
    expect(quickPasteEntry(list, 'Alt+2')).toMatchObject({ id: 'b' });
    expect(quickPasteEntry(list, 'Alt+7')).toBeUndefined();
  });
});

describe('recognising a copied image', () => {
  const image = (value: string): ReadEntry => ({ type: 'image', group: 'image', value, search: '', count: 10, width: 1, height: 1 });

  beforeEach(() => {
    db.insertHistory.mockClear();
    db.updateHistory.mockClear();
    ocr.answer.mockReset();
    globalStore.env.saveDataDir = '/data';
    clipboardStore.content.ocr = true;
    clipboardStore.content.autoSort = false;
  });

  it('fills in the search text once recognition ends, after the insert', async () => {
    let answer: (text: string) => void = () => {};
    ocr.answer.mockImplementation(() => new Promise<string>((r) => (answer = r)));
    const order: string[] = [];
    db.insertHistory.mockImplementationOnce(async () => void order.push('insert'));
    db.updateHistory.mockImplementationOnce(async () => void order.push('update'));
    const state = createPanelState();
    const { id, write } = (await handleNewEntry(state, image('1.png')))!;
    await write();
    expect(db.insertHistory).toHaveBeenCalledWith('history', expect.objectContaining({ value: '1.png', search: '' }));
    answer('{"content":"invoice 42"}');
    await vi.waitFor(() => expect(db.updateHistory).toHaveBeenCalledWith('history', { id, search: 'invoice 42' }));
    expect(order).toEqual(['insert', 'update']);
    expect(state.list[0].search).toBe('invoice 42');
  });

  it('shows the recognised text on a card whose insert is on its way, and stores it once the row is in', async () => {
    let land = () => {};
    ocr.answer.mockResolvedValue('{"content":"invoice 7"}');
    db.insertHistory.mockImplementationOnce(() => new Promise<void>((r) => (land = r)));
    const state = createPanelState();
    const kept = (await handleNewEntry(state, image('3.png')))!;
    const writing = kept.write();
    await vi.waitFor(() => expect(state.list.map((e) => e.search)).toEqual(['invoice 7']));
    expect(db.updateHistory).not.toHaveBeenCalled();
    land();
    await writing;
    expect(db.updateHistory).toHaveBeenCalledWith('history', { id: kept.id, search: 'invoice 7' });
  });

  it('runs one recognition per image file and none for a repeat', async () => {
    let answer: (text: string) => void = () => {};
    ocr.answer.mockImplementation(() => new Promise<string>((r) => (answer = r)));
    const state = createPanelState();
    const first = handleNewEntry(state, image('1.png'));
    handleNewEntry(state, image('1.png'));
    await new Promise((r) => setTimeout(r, 0));
    state.list.unshift({ ...text('between'), id: 'x', favorite: false, createTime: '' });
    handleNewEntry(state, image('1.png'));
    await (await first)!.write();
    expect(ocr.answer).toHaveBeenCalledTimes(1);
    answer('{"content":"x"}');
    await vi.waitFor(() => expect(db.updateHistory).toHaveBeenCalledTimes(1));
  });

  it('leaves the search text empty when the answer cannot be parsed', async () => {
    ocr.answer.mockResolvedValue('not json');
    const kept = await handleNewEntry(createPanelState(), image('2.png'));
    await kept!.write();
    await vi.waitFor(() => expect(ocr.answer).toHaveBeenCalledWith('/data/images/2.png'));
    await new Promise((r) => setTimeout(r, 10));
    expect(db.updateHistory).not.toHaveBeenCalled();
  });
});

describe('loading while copies arrive', () => {
  it('loads the page though the count of matching rows fails', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    db.executeSql.mockImplementation(async (query?: unknown) => {
      if (String(query).startsWith('SELECT COUNT(id)')) throw new Error('disk I/O error');
      return [{ total: 0 }];
    });
    db.selectHistory.mockResolvedValueOnce([{ ...text('older'), id: 'old', favorite: 0, createTime: '2020-01-01 00:00:00' }]);
    try {
      const state = createPanelState();
      await getList(state);
      expect(state.list.map((e) => e.value)).toEqual(['older']);
      const logged = error.mock.calls.map((c) => String(c[0]));
      expect(logged).toContain('[ERROR] Error counting clipboard history:');
      expect(logged.join()).not.toContain('Error fetching clipboard history');
    } finally {
      db.executeSql.mockImplementation(async () => [{ total: 0 }]);
      error.mockRestore();
    }
  });

  it.each([
    { when: 'the load', search: '' },
    { when: 'a search load, though it does not match', search: 'lder' },
  ])('keeps a copy that arrived during $when on top', async ({ search }) => {
    const state = createPanelState();
    state.search = search;
    let finish: (rows: unknown[]) => void = () => {};
    db.selectHistory.mockClear();
    db.selectHistory.mockImplementationOnce(() => new Promise((r) => (finish = r as never)));
    const loading = getList(state);
    await vi.waitFor(() => expect(db.selectHistory).toHaveBeenCalled());
    handleNewEntry(state, text('new copy'));
    finish([{ ...text('older'), id: 'old', favorite: 0, createTime: '2020-01-01 00:00:00' }]);
    await loading;
    expect(state.list.map((e) => e.value)).toEqual(['new copy', 'older']);
  });

  it('drops a copy that arrived during the load when the search changed', async () => {
    const state = createPanelState();
    let finish: (rows: unknown[]) => void = () => {};
    await (await handleNewEntry(state, text('unrelated copy')))?.write();
    state.search = 'old';
    db.selectHistory.mockClear();
    db.selectHistory.mockImplementationOnce(() => new Promise((r) => (finish = r as never)));
    const loading = getList(state);
    await vi.waitFor(() => expect(db.selectHistory).toHaveBeenCalled());
    finish([{ ...text('older'), id: 'old', favorite: 0, createTime: '2020-01-01 00:00:00' }]);
    await loading;
    expect(state.list.map((e) => e.value)).toEqual(['older']);
  });
});
