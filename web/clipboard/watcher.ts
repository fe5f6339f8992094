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

/** Changes read ahead and handed on together, and held unwritten at most. */
export const TAKE_WINDOW = 200;

/**
 * The text the page holds for changes waiting for their rows, in UTF-16
 * units, past which no more are taken in: a long plain text waits as native
 * code's token, but rich text waits whole, and copies of 50 MB made while
 * the history is locked must not pile up in the page.
 */
export const TAKE_UNITS = 64 * 2 ** 20;

/** The page's own text of a read entry, in UTF-16 units (a held text counts nothing). */
export const heldUnits = (entry?: ReadEntry): number =>
  entry ? entry.value.length + (entry.search === entry.value ? 0 : entry.search.length) : 0;

/**
 * What the panel made of a read change: a row to write, or nothing (a
 * repeat, a copy dropped on purpose), which is let go as it is.
 */
export interface TakenChange {
  /** Writes its row; called again while it fails for a reason that passes. */
  write: () => Promise<unknown>;
  /** Its row can never be written: whatever showed it goes. */
  drop?: (error: unknown) => void;
}

export interface DrainOptions {
  /** The panel's first list load, which repeats are told by. */
  ready?: Promise<unknown>;
  onError?: (error: unknown) => void;
  outlook?: (error: unknown, stage: FailureStage) => FailureOutlook;
  /** A change that can never be written is let go: said once, then acknowledged. `entry`: what was read of it. */
  onGiveUp?: (change: ClipboardChange, error: unknown, stage: FailureStage, entry?: ReadEntry) => void;
  /** Native code's count of changes let go past its bound, when it grew. */
  onDropped?: (dropped: number) => void;
  /** Changes an earlier run left waiting are in the history now. */
  onRestored?: (restored: number) => void;
  /** Whether the held changes are in memory only, each time native code says. */
  onMemoryOnly?: (memoryOnly: boolean) => void;
  /**
   * Holds what taking copies in shows until the returned release: the
   * changes of a window that are read already are taken in together, and
   * what they show is let go before a read still on its way is waited for.
   */
  holdCards?: () => () => void;
}

/** While the held changes are in memory only, how often native code is asked again (it tries its disk then). */
export const MEMORY_ONLY_LOOK_MS = 5000;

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

// Without an outlook: a failed read would read the same again, a failed write is waited out.
const defaultOutlook = (_error: unknown, stage: FailureStage): FailureOutlook => (stage === 'read' ? 'never' : 'passes');

/** The pause before try number `failures` + 1 of what keeps failing. */
export const retryPause = (failures: number): number => RETRY_DELAYS_MS[Math.min(failures, RETRY_DELAYS_MS.length - 1)];

/**
 * Whether a failed change is held for another try or given up: a failure of
 * no known kind is given up once it failed `UNKNOWN_FAILURE_TRIES` times.
 * `tries` counts those failures by change.
 */
export function judgeFailure(
  kind: FailureOutlook,
  seq: number | undefined,
  tries: Map<number, number>,
): 'hold' | 'give-up' {
  if (kind === 'unknown' && seq !== undefined) {
    const n = (tries.get(seq) ?? 0) + 1;
    tries.set(seq, n);
    if (n >= UNKNOWN_FAILURE_TRIES) return 'give-up';
  }
  return kind === 'never' ? 'give-up' : 'hold';
}

/**
 * The changes the events named after `settled`, when they name each one of
 * them without a gap and with its time; otherwise undefined, and only
 * native code's list tells. Forgets what the events said up to `settled`.
 */
export function toldChanges(announced: Map<number, ClipboardChange>, settled: number | undefined): HeldChange[] | undefined {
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
}

/** A held change as the reader and the panel take it. */
const asChange = ({ seq, time, text, restored }: HeldChange): ClipboardChange => ({
  seq,
  time,
  ...(text === undefined ? {} : { text }),
  ...(restored ? { restored } : {}),
});

type ReadOutcome = { entry: ReadEntry; error: undefined } | { entry: undefined; error: unknown };

/**
 * Starts the reads of `changes` at once (each answers from its change's
 * snapshot) and answers them in order, each a read entry or its failure;
 * `done` tells a read that has its answer.
 */
export function readAhead(changes: HeldChange[], read: (change: ClipboardChange) => Promise<ReadEntry>) {
  return changes.map((held) => {
    const change = asChange(held);
    const ahead = { seq: held.seq, change, done: false, reading: undefined as unknown as Promise<ReadOutcome> };
    ahead.reading = read(change).then(
      (entry) => ((ahead.done = true), { entry, error: undefined }),
      (error: unknown) => ((ahead.done = true), { entry: undefined, error: error ?? new Error('read failed') }),
    );
    return ahead;
  });
}

/** A change taken in, in the queue of rows to write until it is acknowledged. */
export interface QueuedChange {
  seq: number;
  change: ClipboardChange;
  entry?: ReadEntry;
  /** Null: nothing to write (a repeat, or a change given up). */
  taken: TakenChange | null;
  /** Native code let it go past its bound: its count tells of it, a failed write drops it unsaid. */
  letGo?: boolean;
}

export type WriteOutcome = { error: unknown } | null;

/**
 * What one round of writes settles, judged in the order of the copies: the
 * changes written or let go, those given up, and the first held, which keeps
 * itself and every later one that failed for another try. A later one whose
 * write went through stays written: trying it again would make a second row.
 */
export function settleRound(
  round: QueuedChange[],
  outcomes: WriteOutcome[],
  judge: (item: QueuedChange, error: unknown) => 'hold' | 'give-up',
): { done: QueuedChange[]; givenUp: Array<{ item: QueuedChange; error: unknown }>; held: QueuedChange[] } {
  const done: QueuedChange[] = [];
  const givenUp: Array<{ item: QueuedChange; error: unknown }> = [];
  const held: QueuedChange[] = [];
  round.forEach((item, n) => {
    const failure = outcomes[n];
    if (!failure) {
      done.push(item);
      return;
    }
    // Only the first failure is judged: the ones after a held one failed with it.
    if (held.length === 0 && judge(item, failure.error) === 'give-up') {
      givenUp.push({ item, error: failure.error });
      done.push(item);
      return;
    }
    held.push(item);
  });
  return { done, givenUp, held };
}

/**
 * Takes the changes native code holds in order and acknowledges each once
 * its row is written or it was dropped on purpose. Two steps, each in the
 * order of the copies:
 *
 * - taking in: a window of changes is read, then handed to `take` (which
 *   shows the copy at once) and queued, whatever becomes of the rows before
 *   it. A read failure that passes holds the intake there, tried again at
 *   the next change or after a pause. At most `TAKE_WINDOW` changes (and
 *   `TAKE_UNITS` of the page's text) wait for their rows; the ones after
 *   stay with native code until they can go.
 * - writing: the queued rows are written together, one round at a time. A
 *   failure that passes keeps its change and the ones after it queued, tried
 *   again at the next change or after a pause; one that never passes gives
 *   its change up (its `drop` and `onGiveUp`), so nothing waits behind a
 *   change that can never be written.
 *
 * While every change up to the last one taken in is queued or let go and
 * the events name each change after it, those are taken as the events tell
 * them, without asking native code for its list: a copy made while the
 * panel keeps up costs no round trip before its row.
 *
 * Runs when asked (`changed`), after `ready` (the page's first list load,
 * which repeats are told by): a page that was loading or reloading takes up
 * what was copied meanwhile at once.
 */
export function createChangeDrain(
  store: ChangeStore,
  read: (change: ClipboardChange) => Promise<ReadEntry>,
  take: (entry: ReadEntry, change: ClipboardChange) => TakenChange | null | Promise<TakenChange | null>,
  { ready = Promise.resolve(), onError = reportUnhandled, outlook = defaultOutlook, onGiveUp, onDropped, onRestored, onMemoryOnly, holdCards }: DrainOptions = {},
) {
  /** What the events said of changes not yet taken in. */
  const announced = new Map<number, ClipboardChange>();
  /** Failed tries of changes whose failure is of no known kind. */
  const tries = new Map<number, number>();
  /** Changes taken in and not yet acknowledged, oldest first. */
  const queue: QueuedChange[] = [];
  const queued = new Set<number>();
  /** Changes whose acknowledgement is on its way: a list asked for meanwhile may still name them. */
  const acked = new Set<number>();
  let taking: Promise<void> | null = null;
  let takeAgain = false;
  let writing: Promise<void> | null = null;
  let writeAgain = false;
  let readFailures = 0;
  let writeFailures = 0;
  let readRetry: ReturnType<typeof setTimeout> | undefined;
  let writeRetry: ReturnType<typeof setTimeout> | undefined;
  let dropped = 0;
  let stopped = false;
  let intakeFull = false;
  const memory = memoryOnlyLooks(() => void drain(), onMemoryOnly);
  /** Every change up to this one is queued or let go; unknown until a list was taken whole. */
  let settled: number | undefined;
  /** The last acknowledgement sent: the held list is asked for only once it is through. */
  let acking: Promise<unknown> = Promise.resolve();
  const giveUp = onGiveUp ?? ((_change: ClipboardChange, error: unknown) => onError(error));
  const judge = (seq: number | undefined, error: unknown, stage: FailureStage) => judgeFailure(outlook(error, stage), seq, tries);

  /** The page holds as much text for waiting rows as it may. */
  const full = () => queue.reduce((n, item) => n + heldUnits(item.entry), 0) >= TAKE_UNITS;

  const heldList = async (): Promise<HeldList> => {
    // A change whose acknowledgement is on its way must not be listed again.
    await acking;
    return store.held();
  };

  const letGo = (items: QueuedChange[]) => {
    if (items.length === 0) return;
    const seqs = items.map((i) => i.seq);
    for (const seq of seqs) {
      queued.delete(seq);
      tries.delete(seq);
      acked.add(seq);
    }
    // One acknowledgement for the round; one that fails leaves its changes
    // held, and the next list offers them again.
    const sent = store.ack(seqs).catch(onError).finally(() => {
      for (const seq of seqs) acked.delete(seq);
    });
    acking = Promise.all([acking, sent]);
  };

  /** Takes in what is held; false when a read is held for another try. */
  const takePass = async (): Promise<boolean> => {
    const quick = memory.listWanted() ? undefined : toldChanges(announced, settled);
    const held = quick ? { changes: quick, dropped } : await heldList();
    const { changes: listed, dropped: gone } = held;
    if (!quick) memory.told(held.memoryOnly === true);
    if (gone > dropped) {
      dropped = gone;
      onDropped?.(gone);
    }
    if (!quick) {
      // Queued changes native code no longer lists were let go past its bound.
      const stillHeld = new Set(listed.map((c) => c.seq));
      for (const item of queue) if (!stillHeld.has(item.seq)) item.letGo = true;
    }
    const list = listed.filter((c) => !queued.has(c.seq) && !acked.has(c.seq));
    for (let i = 0; i < list.length; ) {
      const room = TAKE_WINDOW - queue.length;
      // The rows before must go first: their writes free the room.
      if (room <= 0 || full()) {
        intakeFull = true;
        return true;
      }
      const window = readAhead(list.slice(i, i + room), read);
      let release = holdCards?.();
      try {
        for (const ahead of window) {
          const { seq, change, reading } = ahead;
          if (stopped) return true;
          if (!ahead.done) {
            // What was taken in shows before a read still on its way is waited for.
            release?.();
            release = holdCards?.();
          }
          const { entry, error } = await reading;
          i += 1;
          if (!entry && judge(seq, error, 'read') === 'hold') {
            settled = undefined;
            return false;
          }
          announced.delete(seq);
          settled = seq;
          if (!entry) giveUp(change, error, 'read');
          // Queued also when there is nothing to write: acknowledged in the order of the copies.
          queue.push({ seq, change, entry, taken: entry ? await take(entry, change) : null });
          queued.add(seq);
          if (full()) {
            // The reads after it are let go unused: taken again once rows go.
            intakeFull = true;
            kickWrites();
            return true;
          }
        }
      } finally {
        release?.();
      }
      readFailures = 0;
      kickWrites();
    }
    // Events for changes that were taken from the list before they came.
    const last = listed.length > 0 ? listed[listed.length - 1].seq : 0;
    for (const seq of announced.keys()) if (seq <= last) announced.delete(seq);
    return true;
  };

  /** One round: every queued row written together, settled in order. False when one is held. */
  const writeRound = async (): Promise<boolean> => {
    const round = queue.slice();
    // Started in one turn, so that the rows share a statement.
    const outcomes = await Promise.all(
      round.map((item) =>
        item.taken
          ? Promise.resolve()
              .then(item.taken.write)
              .then(() => null, (error: unknown) => ({ error }))
          : null,
      ),
    );
    const { done, givenUp, held } = settleRound(round, outcomes, (item, error) => judge(item.seq, error, 'write'));
    for (const { item, error } of givenUp) {
      item.taken?.drop?.(error);
      if (!item.letGo) giveUp(item.change, error, 'write', item.entry);
    }
    const settledNow = new Set(done);
    for (let n = queue.length - 1; n >= 0; n -= 1) if (settledNow.has(queue[n])) queue.splice(n, 1);
    letGo(done);
    if (done.length > 0) writeFailures = 0;
    // Said once their rows are in, not when they are listed.
    const given = new Set(givenUp.map(({ item }) => item));
    const restored = done.filter((item) => item.change.restored && item.entry && !given.has(item)).length;
    if (restored > 0) onRestored?.(restored);
    return held.length === 0;
  };

  const kickWrites = (): void => {
    if (stopped) return;
    if (writing) {
      writeAgain = true;
      return;
    }
    clearTimeout(writeRetry);
    // Begun a turn later: a round that ends at once must not leave `writing` set.
    writing = Promise.resolve().then(async () => {
      try {
        do {
          writeAgain = false;
          if (queue.length === 0) break;
          if (!(await writeRound())) {
            // Tried again through a look at native code's list: what it let go meanwhile is told, and not waited for.
            settled = undefined;
            writeRetry = setTimeout(() => void drain(), retryPause(writeFailures));
            writeFailures += 1;
            return;
          }
        } while (writeAgain && !stopped);
      } catch (error) {
        onError(error);
      } finally {
        writing = null;
      }
      // A full queue held the intake: what waited with native code comes now.
      if (intakeFull && queue.length < TAKE_WINDOW && !full()) {
        intakeFull = false;
        void drain();
      }
    });
  };

  /** Settles once no round of writes runs: written, or held for a later try. */
  const writesSettled = async (): Promise<void> => {
    while (writing) await writing;
  };

  const drain = (): Promise<void> => {
    if (taking) {
      takeAgain = true;
      return taking;
    }
    clearTimeout(readRetry);
    taking = (async () => {
      try {
        await ready;
        do {
          takeAgain = false;
          if (!(await takePass())) {
            if (!stopped) readRetry = setTimeout(() => void drain(), retryPause(readFailures));
            readFailures += 1;
            return;
          }
        } while (takeAgain && !stopped);
      } catch (error) {
        onError(error);
        if (!stopped) readRetry = setTimeout(() => void drain(), retryPause(readFailures));
        readFailures += 1;
      } finally {
        taking = null;
        // Rows held by a failure are tried again with each change.
        kickWrites();
      }
    })();
    return taking;
  };

  return {
    /** Settles once the change is taken in and the rows queued are written or held. */
    changed(change: ClipboardChange = {}): Promise<void> {
      if (change.seq !== undefined) announced.set(change.seq, change);
      if (change.memoryOnly) memory.told(true);
      return drain().then(writesSettled);
    },
    stop() {
      stopped = true;
      clearTimeout(readRetry);
      clearTimeout(writeRetry);
      memory.stop();
    },
  };
}

/**
 * Hands each clipboard change to `callback` as one read entry, in the order
 * of the copies, whether it was copied while this page ran or before (while
 * it loaded, or while an earlier page of this window was gone). The callback
 * shows the entry and answers its row's write, or null when it keeps
 * nothing; a write that fails is tried again later, the change held, unless
 * `outlook` says the failure never passes.
 */
export async function onClipboardUpdate(
  callback: (entry: ReadEntry, change: ClipboardChange) => TakenChange | null | undefined | Promise<TakenChange | null | undefined>,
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
      let kept: ReturnType<typeof callback> | undefined;
      filter(entry, (e) => {
        kept = callback(e, change);
      });
      const taken = await kept;
      if (!taken) {
        filter.settle(entry);
        return null;
      }
      return {
        write: async () => {
          await taken.write();
          filter.settle(entry);
        },
        drop: (error) => {
          // A copy given up is no read to count the next ones as repeats of.
          filter.undo(entry);
          taken.drop?.(error);
        },
      };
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
