// Turns each clipboard change native code holds into one read entry for
// the panel, and lets it go once the panel has stored it.
import { ackChanges, heldChanges, listenClipboardChange, type ClipboardChange } from '../platform/clipboard';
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
 * is dropped. `undo(entry)` forgets that read and every read after it, for
 * one whose row could not be written: the rows of a window are taken
 * together, so the reads after a failed one were taken already and failed
 * with it, and none of their next tries may count as a repeat of them.
 */
export function createRepeatFilter(now: () => number = Date.now) {
  let lastTime = 0;
  let lastEntry: ReadEntry | undefined;
  // Each counted read not yet settled, with what the filter held before it.
  const reads: Array<{ entry: ReadEntry; before: [number, ReadEntry | undefined]; settled?: boolean }> = [];
  const filter = (entry: ReadEntry, deliver: (entry: ReadEntry) => void): void => {
    if (entry.group === 'text' && entry.count === 0) return;
    if (now() - lastTime > REPEAT_WINDOW_MS || !deepEqual(entry, lastEntry)) deliver(entry);
    reads.push({ entry, before: [lastTime, lastEntry] });
    if (reads.length > 1024) reads.shift();
    lastTime = now();
    lastEntry = entry;
  };
  filter.undo = (entry?: ReadEntry) => {
    const at = entry === undefined ? reads.length - 1 : reads.findIndex((r) => r.entry === entry);
    if (at < 0) return;
    [lastTime, lastEntry] = reads[at].before;
    reads.length = at;
  };
  /**
   * The read's row is written: no failure undoes it any more. Settled reads
   * with none unsettled before them are let go, or each megabyte copied
   * stayed in the page for a thousand copies more.
   */
  filter.settle = (entry: ReadEntry) => {
    const read = reads.find((r) => r.entry === entry);
    if (read) read.settled = true;
    while (reads[0]?.settled) reads.shift();
  };
  /** How many reads are held for a failure to undo. */
  filter.held = () => reads.length;
  return filter;
}

const reportUnhandled = (error: unknown) => void Promise.reject(error);

/** A change native code still holds for the history. */
export interface HeldChange {
  seq: number;
  time: number;
  /** Its text, when it holds a short text alone. */
  text?: string;
  /** An earlier run left it waiting: its row may be written already. */
  restored?: boolean;
}

export interface HeldList {
  /** The changes native code holds, oldest first. */
  changes: HeldChange[];
  /** How many changes native code let go past its bound since it started. */
  dropped: number;
  /** The held changes are in memory only: native code cannot write them to disk. */
  memoryOnly?: boolean;
}

export interface ChangeStore {
  held: () => Promise<HeldList>;
  /** The changes are written as rows, or dropped on purpose: native code lets them go. */
  ack: (seqs: number[]) => Promise<unknown>;
}

/** Pauses before another try after a write failed, the last one repeated. */
export const RETRY_DELAYS_MS = [1000, 2000, 5000, 10000, 30000];

/**
 * What a failure says of the next try: one that passes (a lock, a full or
 * read-only folder) is held and tried again; one that never passes (a value
 * over a bound, a value a check refuses) is given up at once; one of no
 * known kind is tried a few times before it is given up.
 */
export type FailureOutlook = 'passes' | 'never' | 'unknown';
export type FailureStage = 'read' | 'write';

/** Tries of a change whose failure is of no known kind before it is let go. */
export const UNKNOWN_FAILURE_TRIES = 5;

/** Changes read ahead and handed on together. */
export const TAKE_WINDOW = 200;

export interface DrainOptions {
  /** The panel's first list load, which repeats are told by. */
  ready?: Promise<unknown>;
  onError?: (error: unknown) => void;
  outlook?: (error: unknown, stage: FailureStage) => FailureOutlook;
  /** A change that can never be written is let go: said once, then acknowledged. */
  onGiveUp?: (change: ClipboardChange, error: unknown, stage: FailureStage) => void;
  /** Native code's count of changes let go past its bound, when it grew. */
  onDropped?: (dropped: number) => void;
  /** Changes an earlier run left waiting are in the history now. */
  onRestored?: (restored: number) => void;
  /** Whether the held changes are in memory only, each time native code says. */
  onMemoryOnly?: (memoryOnly: boolean) => void;
}

/** While the held changes are in memory only, how often native code is asked again (it tries its disk then). */
export const MEMORY_ONLY_LOOK_MS = 5000;

// Without an outlook: a failed read would read the same again, a failed write is waited out.
const defaultOutlook = (_error: unknown, stage: FailureStage): FailureOutlook => (stage === 'read' ? 'never' : 'passes');

/**
 * What the drain knows of native code's disk: while it says the held changes
 * are in memory only, the next pass asks for the list (which says it again,
 * and makes native code try its disk), and one is due every
 * MEMORY_ONLY_LOOK_MS even without a copy, so the panel hears when it works
 * again. `onMemoryOnly` hears each answer.
 */
function memoryOnlyLooks(look: () => void, onMemoryOnly?: (memoryOnly: boolean) => void) {
  let memoryOnly = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  return {
    listWanted: () => memoryOnly,
    told(now: boolean) {
      memoryOnly = now;
      onMemoryOnly?.(now);
      clearTimeout(timer);
      timer = now ? setTimeout(look, MEMORY_ONLY_LOOK_MS) : undefined;
    },
    stop: () => clearTimeout(timer),
  };
}

/**
 * Takes the changes native code holds in order, reading a window of them and
 * then handing them on together, and acknowledges them at once once `take`
 * has stored them or dropped them on purpose. A failure that passes (read or write)
 * stops the run there, so rows are still made in the order of the copies; that change and the ones after it are
 * taken again at the next change or after a pause. A failure that never
 * passes lets its change go, so nothing waits behind a change that can never
 * be written.
 *
 * While every change up to the last one taken is settled and the events
 * name each change after it, those are taken as the events tell them,
 * without asking native code for its list: a copy made while the panel
 * keeps up costs no round trip before its row.
 *
 * Runs when asked (`changed`), after `ready` (the page's first list load,
 * which repeats are told by): a page that was loading or reloading takes up
 * what was copied meanwhile at once.
 */
export function createChangeDrain(
  store: ChangeStore,
  read: (change: ClipboardChange) => Promise<ReadEntry>,
  take: (entry: ReadEntry, change: ClipboardChange) => Promise<unknown>,
  { ready = Promise.resolve(), onError = reportUnhandled, outlook = defaultOutlook, onGiveUp, onDropped, onRestored, onMemoryOnly }: DrainOptions = {},
) {
  /** What the events said of changes not yet taken. */
  const announced = new Map<number, ClipboardChange>();
  /** Failed tries of changes whose failure is of no known kind. */
  const tries = new Map<number, number>();
  let running: Promise<void> | null = null;
  let again = false;
  let failures = 0;
  let dropped = 0;
  let retry: ReturnType<typeof setTimeout> | undefined;
  let stopped = false;
  const memory = memoryOnlyLooks(() => void drain(), onMemoryOnly);
  /** Every change up to this one is taken and acknowledged (or asked to be); unknown until a list was taken whole. */
  let settled: number | undefined;
  /** The last acknowledgement sent: the held list is asked for only once it is through. */
  let acking: Promise<unknown> = Promise.resolve();
  const giveUp = onGiveUp ?? ((_change: ClipboardChange, error: unknown) => onError(error));

  const scheduleRetry = () => {
    clearTimeout(retry);
    if (stopped) return;
    const pause = RETRY_DELAYS_MS[Math.min(failures, RETRY_DELAYS_MS.length - 1)];
    failures += 1;
    retry = setTimeout(() => void drain(), pause);
  };

  /** True when the change may be let go (or is settled); false when it is held for another try. */
  const failed = (change: ClipboardChange, error: unknown, stage: FailureStage): boolean => {
    let kind = outlook(error, stage);
    if (kind === 'unknown' && change.seq !== undefined) {
      const n = (tries.get(change.seq) ?? 0) + 1;
      tries.set(change.seq, n);
      if (n >= UNKNOWN_FAILURE_TRIES) kind = 'never';
    }
    if (kind !== 'never') return false;
    giveUp(change, error, stage);
    return true;
  };

  /** Settles with the failure of a take, or null once it stored its entry. */
  const outcome = (taking: Promise<unknown>): Promise<{ error: unknown } | null> =>
    taking.then(
      () => null,
      (error: unknown) => ({ error }),
    );

  /** The changes the events named after the settled one, when they name each of them. */
  const told = (): HeldChange[] | undefined => {
    if (settled === undefined) return undefined;
    for (const seq of announced.keys()) if (seq <= settled) announced.delete(seq);
    const list: HeldChange[] = [];
    for (let seq = settled + 1; announced.has(seq); seq += 1) {
      const { time, text } = announced.get(seq)!;
      if (time === undefined) return undefined;
      list.push(text === undefined ? { seq, time } : { seq, time, text });
    }
    // A change the events skipped may still be held: only the list tells.
    return list.length > 0 && list.length === announced.size ? list : undefined;
  };

  const heldList = async (): Promise<HeldList> => {
    // A change whose acknowledgement is on its way must not be listed again.
    await acking;
    return store.held();
  };

  const pass = async (): Promise<boolean> => {
    const quick = memory.listWanted() ? undefined : told();
    const held = quick ? { changes: quick, dropped } : await heldList();
    const { changes: list, dropped: letGo } = held;
    if (!quick) memory.told(held.memoryOnly === true);
    if (letGo > dropped) {
      dropped = letGo;
      onDropped?.(letGo);
    }
    for (let i = 0; i < list.length; ) {
      // A window of changes is read first and then handed on at once, so
      // that their rows go to the history in one statement.
      // The reads of a window run at once (each answers from its change's
      // snapshot); their results are taken in order.
      const slice = list.slice(i, i + TAKE_WINDOW).map(({ seq, time, text, restored }) => {
        const change: ClipboardChange = { seq, time, ...(text === undefined ? {} : { text }), ...(restored ? { restored } : {}) };
        const reading = read(change).then(
          (entry) => ({ entry, error: undefined }),
          (error: unknown) => ({ entry: undefined, error: error ?? new Error('read failed') }),
        );
        return { seq, change, reading };
      });
      const window: Array<{ seq: number; change: ClipboardChange; entry?: ReadEntry }> = [];
      let hold = false;
      for (const { seq, change, reading } of slice) {
        if (stopped) return false;
        const { entry, error } = await reading;
        i += 1;
        if (entry) {
          window.push({ seq, change, entry });
        } else if (failed(change, error, 'read')) {
          window.push({ seq, change });
        } else {
          hold = true;
          break;
        }
      }
      // The takes of one window must keep the order of their rows: a take
      // that fails for a reason that passes fails the ones handed on after
      // it too (the history's inserts do). Only the first failure is judged.
      const taken = window.map(({ change, entry }) => (entry ? outcome(take(entry, change)) : Promise.resolve(null)));
      const done: number[] = [];
      let restoredSaved = 0;
      for (let n = 0; n < window.length; n += 1) {
        const failure = await taken[n];
        if (failure && !failed(window[n].change, failure.error, 'write')) {
          hold = true;
          break;
        }
        if (!failure && window[n].entry && window[n].change.restored) restoredSaved += 1;
        const { seq } = window[n];
        done.push(seq);
        announced.delete(seq);
        tries.delete(seq);
        failures = 0;
      }
      await Promise.allSettled(taken);
      // One acknowledgement for the window, after its rows are in; the next
      // rows need not wait for it. One that fails leaves its changes held:
      // the next list offers them again.
      if (done.length > 0) acking = Promise.all([acking, store.ack(done).catch(onError)]);
      // Said once their rows are in, not when they are listed.
      if (restoredSaved > 0) onRestored?.(restoredSaved);
      if (hold || stopped) {
        settled = undefined;
        return false;
      }
      // Every change up to the window's last is taken: the ones before it in
      // the list, and those not listed, which were let go already.
      if (window.length > 0) settled = window[window.length - 1].seq;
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
      if (change.memoryOnly) memory.told(true);
      return drain();
    },
    stop() {
      stopped = true;
      clearTimeout(retry);
      memory.stop();
    },
  };
}

/**
 * Hands each clipboard change to `callback` as one read entry, in the order
 * of the copies, whether it was copied while this page ran or before (while
 * it loaded, or while an earlier page of this window was gone). The callback
 * stores the entry; its promise rejects when the row could not be written,
 * and the change is then kept and offered again later, unless `outlook`
 * says the failure never passes.
 */
export async function onClipboardUpdate(
  callback: (entry: ReadEntry, change: ClipboardChange) => Promise<unknown>,
  {
    store = { held: heldChanges, ack: ackChanges },
    read = (change: ClipboardChange) => readClipboard(change.seq, change),
    ...options
  }: DrainOptions & {
    store?: ChangeStore;
    read?: (change: ClipboardChange) => Promise<ReadEntry>;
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
        filter.undo(entry);
        throw error;
      }
      filter.settle(entry);
    },
    options,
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
