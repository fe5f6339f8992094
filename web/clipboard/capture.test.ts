// The rules that decide which clipboard changes become history rows.
import { beforeEach, describe, expect, it, vi } from 'vitest';

const db = vi.hoisted(() => ({
  insertHistory: vi.fn(async () => {}),
  updateHistory: vi.fn(async () => {}),
  selectHistory: vi.fn(async (): Promise<unknown[]> => []),
  ensureHistoryIndexes: vi.fn(async () => {}),
  trimHistory: vi.fn(async () => 0),
  executeSql: vi.fn(async () => [{ total: 0 }]),
}));
vi.mock('./historyDb', async (o) => ({ ...(await o<object>()), ensureHistoryIndexes: db.ensureHistoryIndexes, executeSql: db.executeSql }));
vi.mock('./historyListing', async (o) => ({ ...(await o<object>()), selectHistory: db.selectHistory }));
vi.mock('./historyWrites', async (o) => ({ ...(await o<object>()), insertHistory: db.insertHistory, updateHistory: db.updateHistory }));
vi.mock('./historyImages', async (o) => ({ ...(await o<object>()), trimHistory: db.trimHistory }));
vi.mock('../platform/sql', () => ({}));
vi.mock('../platform/fs', () => ({}));
const ocr = vi.hoisted(() => ({ answer: vi.fn(async (_path: string) => '') }));
vi.mock('../platform/ocr', () => ({ systemOcr: ocr.answer }));
vi.mock('../platform/app', () => ({}));
vi.mock('../platform/path', () => ({}));

import { clipboardStore } from './clipboardStore';
import { globalStore } from '../shell/stores/stores';
import { createPanelState, getList, handleNewEntry, quickPasteEntry, quickPasteKeysFor, TRIM_DELAY_MS } from './panelState';
import type { ReadEntry } from './read';
import type { ClipboardChange } from '../platform/clipboard';
import { createChangeDrain, createRepeatFilter, deepEqual, MEMORY_ONLY_LOOK_MS, RETRY_DELAYS_MS, UNKNOWN_FAILURE_TRIES } from './watcher';

const text = (value: string): ReadEntry => ({ type: 'text', group: 'text', value, search: value, count: value.length, subtype: undefined });

describe('the 200 ms repeat rule', () => {
  type Step = [number, ReadEntry | 'undo' | 'undo A' | 'undo B' | 'settle A' | 'settle B'];
  function run(steps: Step[]) {
    let t = 0;
    const filter = createRepeatFilter(() => t);
    const got: string[] = [];
    for (const [at, e] of steps) {
      t = at;
      if (e === 'undo') filter.undo();
      else if (e === 'undo A') filter.undo(A);
      else if (e === 'undo B') filter.undo(B);
      else if (e === 'settle A') filter.settle(A);
      else if (e === 'settle B') filter.settle(B);
      else filter(e, (x) => got.push(x.value));
    }
    return got;
  }
  const A = text('A');
  const B = text('B');
  const empty = text('');

  it.each([
    ['the first read always passes', [[5, A]], ['A']],
    ['the same content within 200 ms is dropped', [[1000, A], [1200, A]], ['A']],
    ['the same content after 200 ms passes', [[1000, A], [1250, A]], ['A', 'A']],
    ['different contents pass however close', [[1000, A], [1001, B], [1002, A]], ['A', 'B', 'A']],
    ['empty text never passes nor resets the memory', [[1000, A], [1050, empty], [1100, A]], ['A']],
    // A read whose row was not written is tried again at once: not its own repeat.
    ['a read undone does not make its next try a repeat', [[1000, A], [1001, 'undo'], [1050, A]], ['A', 'A']],
    ['undone, the read before still counts', [[1000, A], [1100, B], [1101, 'undo'], [1150, A]], ['A', 'B']],
    // A window's reads are all taken before the first one's write fails: undoing A forgets B too.
    ['undoing a read forgets the reads after it', [[1000, A], [1001, B], [1002, 'undo A'], [1050, A], [1060, B]], ['A', 'B', 'A', 'B']],
    // Written rows are let go; one written before a failed one still counts as the read before it.
    ['undone after the read before was written, that read still counts', [[1000, A], [1001, B], [1002, 'settle A'], [1003, 'undo B'], [1050, A]], ['A', 'B']],
    ['a read written after the one before it failed is forgotten with it', [[1000, A], [1001, B], [1002, 'settle B'], [1003, 'undo A'], [1050, B]], ['A', 'B', 'B']],
  ] as const)('%s', (_name, steps, expected) => {
    expect(run(steps as unknown as Step[])).toEqual(expected);
  });

  it('holds no read whose row is written, however many were copied', () => {
    const filter = createRepeatFilter(() => 0);
    const pending = text('pending');
    filter(pending, () => undefined);
    for (let i = 0; i < 50; i += 1) {
      const e = text('x'.repeat(1000) + i);
      filter(e, () => undefined);
      filter.settle(e);
    }
    // Behind an unwritten read, written ones wait: a failure of it undoes them too.
    expect(filter.held()).toBe(51);
    filter.settle(pending);
    expect(filter.held()).toBe(0);
  });

  it('drops HTML with empty plain text but never a zero-sized image or file list', () => {
    const got: string[] = [];
    const filter = createRepeatFilter(() => 0);
    filter({ ...text(''), type: 'html', value: '<p></p>' }, (e) => got.push(e.type));
    filter({ type: 'image', group: 'image', value: 'x.png', search: '', count: 0, width: 1, height: 1 }, (e) => got.push(e.type));
    expect(got).toEqual(['image']);
  });

  it('tells a key with no value from a missing key', () => {
    expect(deepEqual({ a: 1, s: undefined }, { a: 1 })).toBe(false);
    expect(deepEqual({ a: 1, b: [1] }, { b: [1], a: 1 })).toBe(true);
  });
});

describe('new entries in the panel', () => {
  beforeEach(() => {
    db.insertHistory.mockClear();
    db.updateHistory.mockClear();
    clipboardStore.content.autoSort = false;
  });

  // New cards go on the list together once their rows are written.
  const turn = () => new Promise((r) => setTimeout(r, 0));

  async function copyAll(values: string[], autoSort: boolean) {
    clipboardStore.content.autoSort = autoSort;
    const state = createPanelState();
    values.forEach((v, i) => handleNewEntry(state, text(v), new Date(2025, 0, 1, 0, 0, i)));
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

  it('stores but does not show a copy while only favourites are listed', async () => {
    const state = createPanelState();
    state.favorite = true;
    handleNewEntry(state, text('A'));
    await turn();
    expect(state.list).toEqual([]);
    expect(db.insertHistory).toHaveBeenCalledWith('history', expect.objectContaining({ value: 'A', favorite: false }));
  });

  it.each([
    ['a search it matches', { search: 'NEEDLE' }, 'a needle', true],
    ['a search it does not match', { search: 'needle' }, 'hay', true],
    ['another group', { group: 'image' as const }, 'a needle', false],
    ['its group and a search it does not match', { group: 'text' as const, search: 'need' }, 'hay', true],
    ['favourites only and a search', { favorite: true, search: 'hay' }, 'hay', false],
  ])('with %s, stores the copy and shows it on top unless its group or favourites-only hide it', async (_name, filters, value, shown) => {
    const state = createPanelState();
    Object.assign(state, filters);
    handleNewEntry(state, text(value));
    await turn();
    expect(state.list.map((e) => e.value)).toEqual(shown ? [value] : []);
    expect(db.insertHistory).toHaveBeenCalledWith('history', expect.objectContaining({ value }));
  });

  it('stores a long text read by its start whole and lists its start alone', async () => {
    const start = 'word '.repeat(8000);
    const whole = { length: 1 << 20, digest: 'd1' };
    const state = createPanelState();
    handleNewEntry(state, { ...text(start), count: whole.length, whole });
    await turn();
    expect(db.insertHistory).toHaveBeenCalledWith('history', expect.objectContaining({ value: start, search: start, count: whole.length, whole }));
    const [listed] = state.list;
    expect(listed).toMatchObject({ partial: true, count: whole.length });
    expect(listed.value.length).toBeLessThan(start.length);
    expect('whole' in listed).toBe(false);
  });

  it('trims the table once after a burst of copies', async () => {
    vi.useFakeTimers();
    try {
      db.trimHistory.mockClear();
      const state = createPanelState();
      for (const v of ['A', 'B', 'C']) {
        handleNewEntry(state, text(v));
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

  it('shows no card for a copy whose write fails, nor the cards after it before then; tells of it, and clears that once a write works', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const state = createPanelState();
    let fail = (_error: Error) => {};
    db.insertHistory.mockImplementationOnce(async () => {});
    db.insertHistory.mockImplementationOnce(() => new Promise((_resolve, reject) => (fail = reject)));
    handleNewEntry(state, text('kept'));
    const lost = handleNewEntry(state, text('lost'));
    const after = handleNewEntry(state, text('after'));
    await turn();
    // Repeats are told by the copies whose rows are on their way.
    expect(await handleNewEntry(state, text('after'))).toBeUndefined();
    expect(state.list).toEqual([]);
    fail(new Error('database or disk is full'));
    await (await lost)!.stored.catch(() => {});
    await (await after)!.stored;
    expect(state.list.map((e) => e.value)).toEqual(['after', 'kept']);
    expect(state.historyWriteFailed).toBe(true);
    // The same text copied again is not taken for a repeat of a kept entry.
    const again = (await handleNewEntry(state, text('lost')))!;
    await again.stored;
    expect(state.list.map((e) => e.value)).toEqual(['lost', 'after', 'kept']);
    expect(state.historyWriteFailed).toBe(false);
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

describe('taking up the changes native code holds', () => {
  /** Native code's side: the held changes, and what the page acknowledged. */
  function nativeHolds(seqs: number[]) {
    const held: Array<{ seq: number; time: number; text?: string }> = seqs.map((seq) => ({ seq, time: 1000 * seq }));
    const log: string[] = [];
    const native = {
      log,
      held,
      dropped: 0,
      /** Calls of each command. */
      lists: 0,
      acks: 0,
      copy(seq: number, text?: string) {
        held.push(text === undefined ? { seq, time: 1000 * seq } : { seq, time: 1000 * seq, text });
      },
      store: {
        held: async () => {
          native.lists += 1;
          return { changes: held.map((h) => ({ ...h })), dropped: native.dropped };
        },
        ack: async (seqs: number[]) => {
          native.acks += 1;
          for (const seq of seqs) {
            log.push(`ack ${seq}`);
            held.splice(held.findIndex((h) => h.seq === seq), 1);
          }
        },
      },
    };
    return native;
  }
  const readSeq = async (change: ClipboardChange) => text(change.text ?? `copy ${change.seq}`);

  /**
   * A take that keeps the order of its rows as the history's inserts do: one
   * that fails for a reason that may pass fails those handed on with it.
   */
  function inOrder(store: (e: ReadEntry, change: ClipboardChange) => void, passes = (_e: unknown) => true) {
    let held: { error: unknown } | null = null;
    return async (e: ReadEntry, change: ClipboardChange) => {
      if (held) throw held.error;
      try {
        store(e, change);
      } catch (error) {
        if (passes(error)) {
          held = { error };
          queueMicrotask(() => (held = null));
        }
        throw error;
      }
    };
  }

  it('takes what was copied before the page listened and each later change, once each and in order, acknowledging each after it is stored', async () => {
    const native = nativeHolds([1, 2]);
    const seen: ClipboardChange[] = [];
    const drain = createChangeDrain(native.store, readSeq, async (e, change) => {
      seen.push(change);
      native.log.push(`stored ${e.value}`);
    });
    await drain.changed();
    native.copy(3, 'announced');
    await drain.changed({ seq: 3, time: 3000, text: 'announced' });
    await drain.changed({ seq: 3, time: 3000, text: 'announced' }); // an event late for a change taken already
    // The held ones together, acknowledged in one call after the window is stored.
    expect(native.log).toEqual(['stored copy 1', 'stored copy 2', 'ack 1', 'ack 2', 'stored announced', 'ack 3']);
    expect(native.acks).toBe(2);
    // A change taken from the list keeps the time it was copied.
    expect(seen.map((c) => c.time)).toEqual([1000, 2000, 3000]);
  });

  // Only native code sends the change event, so once every change before it
  // is taken, a change is taken as its event tells it; the list is asked for
  // whenever a change may be missing from what the events told.
  it.each([
    // [case, changes copied after the first, events sent for them, what is stored and acknowledged, lists asked after the first]
    ['the next change, as its event tells it', [2], [2], ['stored told 2', 'ack 2'], 0],
    ['two changes told at once, in one window', [2, 3], [2, 3], ['stored told 2', 'stored told 3', 'ack 2', 'ack 3'], 0],
    ['a change after one whose event never came', [2, 3], [3], ['stored copy 2', 'stored copy 3', 'ack 2', 'ack 3'], 1],
    ['a change whose event says no time', [2], [-2], ['stored copy 2', 'ack 2'], 1],
    ['changes after a write that failed and waits', [2, 3], [2, 3], ['stored copy 2', 'stored copy 3', 'ack 2', 'ack 3'], 1],
  ] as const)('takes %s', async (name, copies, events, stored, lists) => {
    const native = nativeHolds([1]);
    const failing = name.includes('failed');
    let fails = failing ? 1 : 0;
    const drain = createChangeDrain(
      native.store,
      readSeq,
      inOrder((e, change) => {
        if (change.seq === 2 && fails > 0) {
          fails -= 1;
          throw new Error('database is locked');
        }
        native.log.push(`stored ${e.value}`);
      }),
    );
    await drain.changed();
    native.log.length = 0;
    for (const seq of copies) native.copy(seq);
    await Promise.all(
      events.map((seq) => drain.changed(seq > 0 ? { seq, time: 1000 * seq, text: `told ${seq}` } : { seq: -seq, text: 'untimed' })),
    );
    // A failed write waits for the next change or the pause after it.
    if (failing) await drain.changed();
    expect(native.log).toEqual(stored);
    expect(native.lists - 1).toBe(lists);
    expect(native.held).toEqual([]);
    drain.stop();
  });

  it('asks for the list only once the acknowledgements sent before are through, so no change is taken twice', async () => {
    const native = nativeHolds([1]);
    const ack = native.store.ack;
    let through = () => {};
    native.store.ack = (seqs) => new Promise<void>((r) => (through = r)).then(() => ack(seqs));
    const drain = createChangeDrain(native.store, readSeq, async (e) => void native.log.push(`stored ${e.value}`));
    await drain.changed();
    native.copy(2);
    const second = drain.changed({ seq: 2 });
    await new Promise((r) => setTimeout(r, 0));
    expect(native.lists).toBe(1);
    through();
    await second;
    through();
    await new Promise((r) => setTimeout(r, 0));
    expect(native.log).toEqual(['stored copy 1', 'ack 1', 'stored copy 2', 'ack 2']);
  });

  it('keeps a change whose write failed, with the ones after it, and takes them again in order at the next change', async () => {
    const native = nativeHolds([1, 2, 3]);
    let failNext = true;
    const drain = createChangeDrain(
      native.store,
      readSeq,
      inOrder((e) => {
        if (e.value === 'copy 2' && failNext) {
          failNext = false;
          throw new Error('database is locked');
        }
        native.log.push(`stored ${e.value}`);
      }),
    );
    await drain.changed();
    expect(native.log).toEqual(['stored copy 1', 'ack 1']);
    expect(native.held.map((h) => h.seq)).toEqual([2, 3]);
    native.copy(4);
    await drain.changed({ seq: 4 });
    expect(native.log).toEqual(['stored copy 1', 'ack 1', 'stored copy 2', 'stored copy 3', 'stored copy 4', 'ack 2', 'ack 3', 'ack 4']);
    drain.stop();
  });

  it('tries a failed write again after a pause that grows while it keeps failing', async () => {
    vi.useFakeTimers();
    try {
      const native = nativeHolds([1]);
      let failures = 3;
      const tries: number[] = [];
      const drain = createChangeDrain(native.store, readSeq, async () => {
        tries.push(Date.now());
        if (failures-- > 0) throw new Error('disk I/O error');
      });
      const start = Date.now();
      await drain.changed();
      for (const pause of RETRY_DELAYS_MS.slice(0, 3)) await vi.advanceTimersByTimeAsync(pause);
      expect(tries.map((t) => t - start)).toEqual([0, 1000, 3000, 8000]);
      expect(native.log).toEqual(['ack 1']);
      await vi.advanceTimersByTimeAsync(60000);
      expect(tries).toHaveLength(4); // nothing held: no more tries
    } finally {
      vi.useRealTimers();
    }
  });

  it('takes nothing before the first list load, which repeats are told by', async () => {
    const native = nativeHolds([1]);
    let loaded = () => {};
    const ready = new Promise<void>((r) => (loaded = r));
    const drain = createChangeDrain(native.store, readSeq, async (e) => void native.log.push(`stored ${e.value}`), { ready });
    const done = drain.changed();
    await new Promise((r) => setTimeout(r, 0));
    expect(native.log).toEqual([]);
    loaded();
    await done;
    expect(native.log).toEqual(['stored copy 1', 'ack 1']);
  });

  it('lets a change go that cannot be read, and goes on with the next', async () => {
    const native = nativeHolds([1, 2]);
    const errors: unknown[] = [];
    const read = async (change: ClipboardChange) => {
      if (change.seq === 1) throw new Error('Get text error');
      return text('x');
    };
    const drain = createChangeDrain(native.store, read, async (e) => void native.log.push(`stored ${e.value}`), {
      onError: (e) => errors.push(e),
    });
    await drain.changed();
    expect(native.log).toEqual(['stored x', 'ack 1', 'ack 2']);
    expect(errors).toHaveLength(1);
  });

  // Failures as the panel's outlook tells them (historyHealth's failureOutlook).
  const lock = new Error('error returned from database: (code: 5) database is locked');
  const tooLarge = new Error('invalid args for command plugin:sql|execute: args.values[0] is too large to send');
  const unknown = new Error('the pool answered nothing');
  const diskFull = new Error('No space left on device (os error 28)');
  const outlook = (error: unknown, stage: 'read' | 'write') =>
    error === lock || (error === diskFull && stage === 'read') ? 'passes' : error === tooLarge ? 'never' : error === unknown ? 'unknown' : 'never';

  it.each([
    // [what fails, the failure, how many times, what is stored and acknowledged right after the first pass]
    ['a write that never passes is given up at once, the next written', 'write', tooLarge, 1, ['stored copy 2', 'ack 1', 'ack 2'], ['write 1']],
    ['a write that passes holds its change and the ones after it', 'write', lock, 1, [], []],
    ['a read that passes (a full folder) holds its change like a write', 'read', diskFull, 1, [], []],
  ] as const)('%s', async (_name, stage, error, times, afterFirst, givenUp) => {
    const native = nativeHolds([1, 2]);
    let left = times;
    const gaveUp: string[] = [];
    const fail = (seq?: number) => {
      if (seq === 1 && left > 0) {
        left -= 1;
        throw error;
      }
    };
    const drain = createChangeDrain(
      native.store,
      async (change) => {
        if (stage === 'read') fail(change.seq);
        return readSeq(change);
      },
      inOrder(
        (e, change) => {
          if (stage === 'write') fail(change.seq);
          native.log.push(`stored ${e.value}`);
        },
        (e) => outlook(e, 'write') !== 'never',
      ),
      { outlook, onGiveUp: (change, _e, s) => void gaveUp.push(`${s} ${change.seq}`) },
    );
    await drain.changed();
    expect(native.log).toEqual(afterFirst);
    expect(gaveUp).toEqual(givenUp);
    // A copy after it: whatever was held is taken again in order.
    native.copy(3);
    await drain.changed({ seq: 3 });
    expect(native.log).toEqual(
      afterFirst.length === 0
        ? ['stored copy 1', 'stored copy 2', 'stored copy 3', 'ack 1', 'ack 2', 'ack 3']
        : [...afterFirst, 'stored copy 3', 'ack 3'],
    );
    drain.stop();
  });

  it('gives up a change whose failure is of no known kind after a few tries, and goes on', async () => {
    const native = nativeHolds([1, 2]);
    const gaveUp: number[] = [];
    const drain = createChangeDrain(
      native.store,
      readSeq,
      inOrder((e, change) => {
        if (change.seq === 1) throw unknown;
        native.log.push(`stored ${e.value}`);
      }),
      { outlook, onGiveUp: (change) => void gaveUp.push(change.seq ?? 0) },
    );
    for (let i = 1; i < UNKNOWN_FAILURE_TRIES; i += 1) await drain.changed();
    expect(native.log).toEqual([]);
    await drain.changed();
    expect(gaveUp).toEqual([1]); // the copy held behind it is not counted against
    expect(native.log).toEqual(['ack 1']);
    await drain.changed();
    expect(native.log).toEqual(['ack 1', 'stored copy 2', 'ack 2']);
    drain.stop();
  });

  it('tells of the changes native code let go past its bound once each time their count grows', async () => {
    const native = nativeHolds([1]);
    const told: number[] = [];
    const drain = createChangeDrain(native.store, readSeq, async () => {}, { onDropped: (n) => void told.push(n) });
    await drain.changed();
    native.dropped = 7;
    native.copy(2);
    await drain.changed({ seq: 2 });
    await drain.changed();
    native.dropped = 9;
    await drain.changed();
    expect(told).toEqual([7, 9]);
  });

  it('lists again when changes come while it takes others', async () => {
    const native = nativeHolds([1]);
    let drain: ReturnType<typeof createChangeDrain>;
    drain = createChangeDrain(native.store, readSeq, async (e) => {
      native.log.push(`stored ${e.value}`);
      if (e.value === 'copy 1') {
        native.copy(2);
        void drain.changed({ seq: 2 });
      }
    });
    await drain.changed();
    expect(native.log).toEqual(['stored copy 1', 'ack 1', 'stored copy 2', 'ack 2']);
  });

  it('tells of an earlier run\'s changes once their rows are in: not when listed, not one whose write is still held', async () => {
    const native = nativeHolds([1, 2, 3]);
    native.held[0] = { ...native.held[0], restored: true } as (typeof native.held)[0];
    native.held[1] = { ...native.held[1], restored: true } as (typeof native.held)[0];
    const told: number[] = [];
    let lockHeld = true;
    const takes: string[] = [];
    const drain = createChangeDrain(
      native.store,
      readSeq,
      inOrder((e, change) => {
        takes.push(`${e.value}${change.restored ? ' (restored)' : ''}`);
        if (e.value === 'copy 2' && lockHeld) throw new Error('database is locked (code: 5)');
      }),
      { onRestored: (n) => void told.push(n), outlook: () => 'passes' },
    );
    await drain.changed();
    expect(told).toEqual([1]);
    lockHeld = false;
    await drain.changed();
    expect(told).toEqual([1, 1]);
    expect(takes).toEqual(['copy 1 (restored)', 'copy 2 (restored)', 'copy 2 (restored)', 'copy 3']);
    drain.stop();
  });

  it('while native code holds the changes in memory only, asks it again every few seconds without a copy, until they are on disk', async () => {
    vi.useFakeTimers();
    try {
      const native = nativeHolds([]);
      let memoryOnly = true;
      const store = { ...native.store, held: async () => ({ ...(await native.store.held()), memoryOnly }) };
      const said: boolean[] = [];
      const drain = createChangeDrain(store, readSeq, async () => {}, { onMemoryOnly: (m) => void said.push(m) });
      await drain.changed();
      expect([native.lists, said]).toEqual([1, [true]]);
      await vi.advanceTimersByTimeAsync(MEMORY_ONLY_LOOK_MS);
      expect(native.lists).toBe(2);
      memoryOnly = false;
      await vi.advanceTimersByTimeAsync(MEMORY_ONLY_LOOK_MS);
      expect([native.lists, said]).toEqual([3, [true, true, false]]);
      await vi.advanceTimersByTimeAsync(MEMORY_ONLY_LOOK_MS * 3);
      expect(native.lists).toBe(3);
      // A change event that says so starts the looks again, and its pass asks for the list.
      native.copy(1);
      await drain.changed({ seq: 1, time: 1000, memoryOnly: true });
      expect(native.lists).toBe(4);
      drain.stop();
    } finally {
      vi.useRealTimers();
    }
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

  it('stores the row at once and fills its search text once recognition ends, after the insert', async () => {
    let answer: (text: string) => void = () => {};
    ocr.answer.mockImplementation(() => new Promise<string>((r) => (answer = r)));
    const order: string[] = [];
    db.insertHistory.mockImplementationOnce(async () => void order.push('insert'));
    db.updateHistory.mockImplementationOnce(async () => void order.push('update'));
    const state = createPanelState();
    const kept = handleNewEntry(state, image('1.png'));
    expect(db.insertHistory).toHaveBeenCalledWith('history', expect.objectContaining({ value: '1.png', search: '' }));
    const { id, stored } = (await kept)!;
    await stored;
    answer('{"content":"invoice 42"}');
    await vi.waitFor(() => expect(db.updateHistory).toHaveBeenCalledWith('history', { id, search: 'invoice 42' }));
    expect(order).toEqual(['insert', 'update']);
    expect(state.list[0].search).toBe('invoice 42');
  });

  it('fills in the search text of a card still waiting for the row of a copy after it', async () => {
    let written = () => {};
    ocr.answer.mockResolvedValue('{"content":"invoice 7"}');
    const state = createPanelState();
    db.insertHistory.mockImplementationOnce(async () => {});
    db.insertHistory.mockImplementationOnce(() => new Promise<void>((r) => (written = r)));
    const kept = handleNewEntry(state, image('3.png'));
    const after = (await handleNewEntry(state, text('after')))!;
    const { id } = (await kept)!;
    await vi.waitFor(() => expect(db.updateHistory).toHaveBeenCalledWith('history', { id, search: 'invoice 7' }));
    await new Promise((r) => setTimeout(r, 0));
    expect(state.list).toEqual([]);
    written();
    await after.stored;
    expect(state.list.map((e) => [e.value, e.search])).toEqual([['after', 'after'], ['3.png', 'invoice 7']]);
  });

  it('runs one recognition per image file and none for a repeat', async () => {
    let answer: (text: string) => void = () => {};
    ocr.answer.mockImplementation(() => new Promise<string>((r) => (answer = r)));
    const state = createPanelState();
    handleNewEntry(state, image('1.png'));
    handleNewEntry(state, image('1.png'));
    state.list.unshift({ ...text('between'), id: 'x', favorite: false, createTime: '' });
    handleNewEntry(state, image('1.png'));
    expect(ocr.answer).toHaveBeenCalledTimes(1);
    answer('{"content":"x"}');
    await vi.waitFor(() => expect(db.updateHistory).toHaveBeenCalledTimes(1));
  });

  it('leaves the search text empty when the answer cannot be parsed', async () => {
    ocr.answer.mockResolvedValue('not json');
    const kept = await handleNewEntry(createPanelState(), image('2.png'));
    await kept!.stored;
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
    handleNewEntry(state, text('unrelated copy'));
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
