// Turns each clipboard change native code holds into one read entry for
// the panel, and lets it go once the panel has stored it.
import { ackChange, heldChanges, listenClipboardChange, type ClipboardChange } from '../platform/clipboard';
import type { UnlistenFn } from '../platform/core';
import { readClipboard, type ReadEntry } from './read';

/** Key sets must match; a key present with no value differs from a missing one. */
export function deepEqual(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const ka = Object.keys(a);
  const kb = Object.keys(b);
  if (ka.length !== kb.length) return false;
  return ka.every(
    (k) => Object.prototype.hasOwnProperty.call(b, k) && deepEqual((a as Record<string, unknown>)[k], (b as Record<string, unknown>)[k]),
  );
}

export const REPEAT_WINDOW_MS = 200;

/**
 * The drop rules of one watcher: empty text never passes and leaves the
 * memory alone; the same content again within 200 ms of the last kept read
 * is dropped. `undo` forgets the last read, for one whose row could not be
 * written: its next try must not count as its own repeat.
 */
export function createRepeatFilter(now: () => number = Date.now) {
  let lastTime = 0;
  let lastEntry: ReadEntry | undefined;
  let before: [number, ReadEntry | undefined] = [lastTime, lastEntry];
  const filter = (entry: ReadEntry, deliver: (entry: ReadEntry) => void): void => {
    if (entry.group === 'text' && entry.count === 0) return;
    if (now() - lastTime > REPEAT_WINDOW_MS || !deepEqual(entry, lastEntry)) deliver(entry);
    before = [lastTime, lastEntry];
    lastTime = now();
    lastEntry = entry;
  };
  filter.undo = () => {
    [lastTime, lastEntry] = before;
  };
  return filter;
}

const reportUnhandled = (error: unknown) => void Promise.reject(error);

/** A change native code still holds for the history. */
export interface HeldChange {
  seq: number;
  time: number;
}

export interface ChangeStore {
  /** The changes native code holds, oldest first. */
  held: () => Promise<HeldChange[]>;
  /** The change is written as a row, or dropped on purpose: native code lets it go. */
  ack: (seq: number) => Promise<unknown>;
}

/** Pauses before another try after a write failed, the last one repeated. */
export const RETRY_DELAYS_MS = [1000, 2000, 5000, 10000, 30000];

/**
 * Takes the changes native code holds, one at a time and in order, and
 * acknowledges each once `take` has stored it or dropped it on purpose. A
 * `take` that rejects (its row was not written) stops the run there, so rows
 * are still made in the order of the copies; that change and the ones after
 * it are taken again at the next change or after a pause. A failed read
 * drops its change: reading it again would give the same.
 *
 * Runs when asked (`changed`), after `ready` (the page's first list load,
 * which repeats are told by): a page that was loading or reloading takes up
 * what was copied meanwhile at once.
 */
export function createChangeDrain(
  store: ChangeStore,
  read: (change: ClipboardChange) => Promise<ReadEntry>,
  take: (entry: ReadEntry, change: ClipboardChange) => Promise<unknown>,
  { ready = Promise.resolve(), onError = reportUnhandled }: { ready?: Promise<unknown>; onError?: (error: unknown) => void } = {},
) {
  /** What the events said of changes not yet taken (their texts, their stage times). */
  const announced = new Map<number, ClipboardChange>();
  let running: Promise<void> | null = null;
  let again = false;
  let failures = 0;
  let retry: ReturnType<typeof setTimeout> | undefined;
  let stopped = false;

  const scheduleRetry = () => {
    clearTimeout(retry);
    if (stopped) return;
    const pause = RETRY_DELAYS_MS[Math.min(failures, RETRY_DELAYS_MS.length - 1)];
    failures += 1;
    retry = setTimeout(() => void drain(), pause);
  };

  /** True when the change is settled (stored or dropped); false when it is to be tried again. */
  const settle = async (change: ClipboardChange): Promise<boolean> => {
    let entry: ReadEntry;
    try {
      entry = await read(change);
    } catch (error) {
      onError(error);
      return true;
    }
    try {
      await take(entry, change);
      return true;
    } catch {
      return false;
    }
  };

  const pass = async (): Promise<boolean> => {
    const list = await store.held();
    for (const held of list) {
      if (stopped) return false;
      const change = announced.get(held.seq) ?? { seq: held.seq, time: held.time };
      if (!(await settle(change))) return false;
      await store.ack(held.seq);
      announced.delete(held.seq);
      failures = 0;
    }
    // Events for changes that were taken from the list before they came.
    const last = list.length > 0 ? list[list.length - 1].seq : 0;
    for (const seq of announced.keys()) if (seq <= last) announced.delete(seq);
    return true;
  };

  const drain = (): Promise<void> => {
    if (running) {
      again = true;
      return running;
    }
    clearTimeout(retry);
    running = (async () => {
      try {
        await ready;
        do {
          again = false;
          if (!(await pass())) {
            scheduleRetry();
            return;
          }
        } while (again && !stopped);
      } catch (error) {
        onError(error);
        scheduleRetry();
      } finally {
        running = null;
      }
    })();
    return running;
  };

  return {
    changed(change: ClipboardChange = {}): Promise<void> {
      if (change.seq !== undefined) announced.set(change.seq, change);
      return drain();
    },
    stop() {
      stopped = true;
      clearTimeout(retry);
    },
  };
}

/**
 * Hands each clipboard change to `callback` as one read entry, in the order
 * of the copies, whether it was copied while this page ran or before (while
 * it loaded, or while an earlier page of this window was gone). The callback
 * stores the entry; its promise rejects when the row could not be written,
 * and the change is then kept and offered again later.
 */
export async function onClipboardUpdate(
  callback: (entry: ReadEntry, change: ClipboardChange) => Promise<unknown>,
  { store = { held: heldChanges, ack: ackChange }, read = (change: ClipboardChange) => readClipboard(change.seq, change), ready }: {
    store?: ChangeStore;
    read?: (change: ClipboardChange) => Promise<ReadEntry>;
    ready?: Promise<unknown>;
  } = {},
): Promise<UnlistenFn> {
  const filter = createRepeatFilter();
  const drain = createChangeDrain(
    store,
    read,
    async (entry, change) => {
      let kept: Promise<unknown> | undefined;
      filter(entry, (e) => {
        kept = callback(e, change);
      });
      try {
        await kept;
      } catch (error) {
        filter.undo();
        throw error;
      }
    },
    { ready },
  );
  const unlisten = await listenClipboardChange((change) => {
    void drain.changed(change);
  });
  // What was copied before this page listened.
  void drain.changed();
  return () => {
    drain.stop();
    unlisten();
  };
}
