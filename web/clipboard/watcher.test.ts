// The drain that takes the changes native code holds, in order, into the
// history, against a fake of native code's side.
import { describe, expect, it, vi } from 'vitest';

vi.mock('../platform/sql', () => ({}));
vi.mock('../platform/fs', () => ({}));
vi.mock('../platform/app', () => ({}));
vi.mock('../platform/path', () => ({}));

import type { ClipboardChange } from '../platform/clipboard';
import type { ReadEntry } from './read';
import {
  createChangeDrain,
  MEMORY_ONLY_LOOK_MS,
  RETRY_DELAYS_MS,
  TAKE_UNITS,
  TAKE_WINDOW,
  UNKNOWN_FAILURE_TRIES,
  type DrainOptions,
} from './watcher';

const text = (value: string): ReadEntry => ({ type: 'text', group: 'text', value, search: value, count: value.length, subtype: undefined });

/** A drain whose every change is a row that `write` writes. */
const drainOf = (
  store: Parameters<typeof createChangeDrain>[0],
  read: (change: ClipboardChange) => Promise<ReadEntry>,
  write: (entry: ReadEntry, change: ClipboardChange) => Promise<unknown>,
  options?: DrainOptions,
) => createChangeDrain(store, read, (entry, change) => ({ write: () => write(entry, change) }), options);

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
    const drain = drainOf(native.store, readSeq, async (e, change) => {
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
    // A held write is tried again as it was taken in: nothing is read twice.
    ['changes after a write that failed and waits', [2, 3], [2, 3], ['stored told 2', 'stored told 3', 'ack 2', 'ack 3'], 1],
  ] as const)('takes %s', async (name, copies, events, stored, lists) => {
    const native = nativeHolds([1]);
    const failing = name.includes('failed');
    let fails = failing ? 1 : 0;
    const drain = drainOf(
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
    const drain = drainOf(native.store, readSeq, async (e) => void native.log.push(`stored ${e.value}`));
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
    const drain = drainOf(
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
      const drain = drainOf(native.store, readSeq, async () => {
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
    const drain = drainOf(native.store, readSeq, async (e) => void native.log.push(`stored ${e.value}`), { ready });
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
    const drain = drainOf(native.store, read, async (e) => void native.log.push(`stored ${e.value}`), {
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
    const drain = drainOf(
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
    const drain = drainOf(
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
    const drain = drainOf(native.store, readSeq, async () => {}, { onDropped: (n) => void told.push(n) });
    await drain.changed();
    native.dropped = 7;
    native.copy(2);
    await drain.changed({ seq: 2 });
    await drain.changed();
    native.dropped = 9;
    await drain.changed();
    expect(told).toEqual([7, 9]);
  });

  it('takes in the changes after one whose write waits at once, and writes them after it in order once it passes', async () => {
    const native = nativeHolds([1]);
    let locked = true;
    const drain = createChangeDrain(native.store, readSeq, (e) => {
      native.log.push(`took ${e.value}`);
      return {
        write: async () => {
          if (locked) throw new Error('database is locked');
          native.log.push(`stored ${e.value}`);
        },
      };
    });
    await drain.changed();
    for (const seq of [2, 3]) {
      native.copy(seq, `told ${seq}`);
      await drain.changed({ seq, time: 1000 * seq, text: `told ${seq}` });
    }
    expect(native.log).toEqual(['took copy 1', 'took told 2', 'took told 3']);
    locked = false;
    await drain.changed();
    expect(native.log.slice(3)).toEqual(['stored copy 1', 'stored told 2', 'stored told 3', 'ack 1', 'ack 2', 'ack 3']);
    drain.stop();
  });

  it("takes the window's changes that are read already in under one hold of their cards, let go before a read on its way is waited for", async () => {
    const native = nativeHolds([1, 2, 3, 4]);
    let answer3 = (_e: ReadEntry) => {};
    const read = (change: ClipboardChange) =>
      change.seq === 3 ? new Promise<ReadEntry>((r) => (answer3 = r)) : Promise.resolve(text(`copy ${change.seq}`));
    const log: string[] = [];
    const drain = createChangeDrain(
      native.store,
      read,
      (e) => {
        log.push(e.value);
        return { write: async () => {} };
      },
      { holdCards: () => (log.push('hold'), () => log.push('release')) },
    );
    const pass = drain.changed();
    await vi.waitFor(() => expect(log).toContain('copy 2'));
    answer3(text('copy 3'));
    await pass;
    // Each hold's takes, between its hold and its release.
    const held = log.join(' ').split('release').map((g) => g.replace('hold', '').trim()).filter(Boolean);
    expect(held).toEqual(['copy 1 copy 2', 'copy 3 copy 4']);
    expect(log.filter((l) => l === 'hold').length).toBe(log.filter((l) => l === 'release').length);
    drain.stop();
  });

  it('holds at most a window of changes unwritten; the later ones wait with native code until rows go', async () => {
    const native = nativeHolds(Array.from({ length: TAKE_WINDOW + 3 }, (_, i) => i + 1));
    let locked = true;
    const took: number[] = [];
    const drain = createChangeDrain(native.store, readSeq, (_e, change) => {
      took.push(change.seq!);
      return { write: async () => void (locked && (() => { throw new Error('database is locked'); })()) };
    });
    await drain.changed();
    expect(took).toHaveLength(TAKE_WINDOW);
    locked = false;
    await drain.changed();
    await vi.waitFor(() => expect(native.held).toEqual([]));
    expect(took).toEqual(Array.from({ length: TAKE_WINDOW + 3 }, (_, i) => i + 1));
    drain.stop();
  });

  it('holds no more than its bound of the page\'s text for rows that wait: the later changes come once rows go', async () => {
    const native = nativeHolds([1, 2, 3]);
    let locked = true;
    const took: number[] = [];
    const big = 'x'.repeat(TAKE_UNITS / 2);
    const drain = createChangeDrain(
      native.store,
      async (change) => ({ ...text(big), value: `${big}${change.seq}`, search: `${big}${change.seq}` }),
      (_e, change) => {
        took.push(change.seq!);
        return { write: async () => void (locked && (() => { throw new Error('database is locked'); })()) };
      },
    );
    await drain.changed();
    expect(took).toEqual([1, 2]);
    locked = false;
    await drain.changed();
    await vi.waitFor(() => expect(native.held).toEqual([]));
    expect(took).toEqual([1, 2, 3]);
    drain.stop();
  });

  it('drops what showed a change given up, and tells of it with what was read', async () => {
    const native = nativeHolds([1]);
    const dropped: unknown[] = [];
    const told: Array<[number | undefined, string | undefined]> = [];
    const refused = new Error('too large to send');
    const drain = createChangeDrain(
      native.store,
      readSeq,
      () => ({ write: async () => Promise.reject(refused), drop: (error) => void dropped.push(error) }),
      { outlook: () => 'never', onGiveUp: (change, _error, _stage, entry) => void told.push([change.seq, entry?.value]) },
    );
    await drain.changed();
    expect(dropped).toEqual([refused]);
    expect(told).toEqual([[1, 'copy 1']]);
    expect(native.log).toEqual(['ack 1']);
  });

  it('drops unsaid a queued change native code let go, once its write fails; the rows after it are written', async () => {
    const native = nativeHolds([1, 2]);
    let locked = true;
    const gaveUp: number[] = [];
    const dropped: number[] = [];
    const gone = new Error('held text gone');
    const drain = createChangeDrain(
      native.store,
      readSeq,
      (_e, change) => ({
        write: async () => {
          if (locked) throw new Error('database is locked');
          if (change.seq === 1) throw gone;
          native.log.push(`stored ${change.seq}`);
        },
        drop: () => void dropped.push(change.seq!),
      }),
      { outlook: (error) => (error === gone ? 'never' : 'passes'), onGiveUp: (change) => void gaveUp.push(change.seq!), onDropped: (n) => native.log.push(`let go ${n}`) },
    );
    await drain.changed();
    // Past its bound native code lets the oldest go.
    native.held.shift();
    native.dropped = 1;
    locked = false;
    await drain.changed();
    expect(native.log).toEqual(['let go 1', 'stored 2', 'ack 1', 'ack 2']);
    expect(dropped).toEqual([1]);
    expect(gaveUp).toEqual([]);
    drain.stop();
  });

  it('lists again when changes come while it takes others', async () => {
    const native = nativeHolds([1]);
    let drain: ReturnType<typeof drainOf>;
    drain = drainOf(native.store, readSeq, async (e) => {
      native.log.push(`stored ${e.value}`);
      if (e.value === 'copy 1') {
        native.copy(2);
        void drain.changed({ seq: 2 });
      }
    });
    await drain.changed();
    expect(native.log).toEqual(['stored copy 1', 'ack 1', 'stored copy 2', 'ack 2']);
  });

  it("tells of an earlier run's changes once their rows are in: not when listed, not one whose write is still held", async () => {
    const native = nativeHolds([1, 2, 3]);
    native.held[0] = { ...native.held[0], restored: true } as (typeof native.held)[0];
    native.held[1] = { ...native.held[1], restored: true } as (typeof native.held)[0];
    const told: number[] = [];
    let lockHeld = true;
    const drain = drainOf(
      native.store,
      readSeq,
      inOrder((e) => {
        if (e.value === 'copy 2' && lockHeld) throw new Error('database is locked (code: 5)');
        native.log.push(`stored ${e.value}`);
      }),
      { onRestored: (n) => void told.push(n), outlook: () => 'passes' },
    );
    await drain.changed();
    expect(told).toEqual([1]);
    lockHeld = false;
    await drain.changed();
    expect(told).toEqual([1, 1]);
    expect(native.held).toEqual([]);
    drain.stop();
  });

  it('while native code holds the changes in memory only, asks it again every few seconds without a copy, until they are on disk', async () => {
    vi.useFakeTimers();
    try {
      const native = nativeHolds([]);
      let memoryOnly = true;
      const store = { ...native.store, held: async () => ({ ...(await native.store.held()), memoryOnly }) };
      const said: boolean[] = [];
      const drain = drainOf(store, readSeq, async () => {}, { onMemoryOnly: (m) => void said.push(m) });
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
