// Turns each announced clipboard change into one read entry for the panel.
import { listenClipboardChange, type ClipboardChange } from '../platform/clipboard';
import type { UnlistenFn } from '../platform/core';
import { readClipboard, type ReadEntry } from './read';
import { markStage } from './stages';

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
 * is dropped.
 */
export function createRepeatFilter(now: () => number = Date.now) {
  let lastTime = 0;
  let lastEntry: ReadEntry | undefined;
  return (entry: ReadEntry, deliver: (entry: ReadEntry) => void): void => {
    if (entry.group === 'text' && entry.count === 0) return;
    if (now() - lastTime > REPEAT_WINDOW_MS || !deepEqual(entry, lastEntry)) deliver(entry);
    lastTime = now();
    lastEntry = entry;
  };
}

const reportUnhandled = (error: unknown) => void Promise.reject(error);

/**
 * Reads one change at a time, in the order they were announced, so entries
 * arrive in the order of the clipboard's contents. A numbered change is
 * read from its own snapshot, so each one is read. Changes without a number
 * are read from the clipboard as it is: while one waits, another adds
 * nothing, since the clipboard holds just its latest content by then.
 */
export function createReadQueue(
  read: (seq?: number, change?: ClipboardChange) => Promise<ReadEntry>,
  deliver: (entry: ReadEntry, change: ClipboardChange) => void,
  onError: (error: unknown) => void = reportUnhandled,
) {
  const waiting: ClipboardChange[] = [];
  let running: Promise<void> | null = null;
  const run = async () => {
    try {
      while (waiting.length > 0) {
        const change = waiting.shift() as ClipboardChange;
        try {
          deliver(await read(change.seq, change), change);
        } catch (error) {
          // A failed read hands nothing on; the native log still hears of it.
          onError(error);
        }
      }
    } finally {
      running = null;
    }
  };
  return (change: ClipboardChange = {}): Promise<void> | void => {
    if (change.seq === undefined && waiting.some((c) => c.seq === undefined)) return undefined;
    waiting.push(change);
    if (running) return undefined;
    running = run();
    return running;
  };
}

export function onClipboardUpdate(
  callback: (entry: ReadEntry, change: ClipboardChange) => unknown,
  read: (seq?: number, change?: ClipboardChange) => Promise<ReadEntry> = readClipboard,
): Promise<UnlistenFn> {
  const filter = createRepeatFilter();
  const changed = createReadQueue(read, (entry, change) => {
    markStage(change, 'read');
    filter(entry, (e) => void callback(e, change));
  });
  return listenClipboardChange((change) => {
    markStage(change, 'delivered');
    void changed(change);
  });
}
