// Turns each announced clipboard change into one read entry for the panel.
import { listen, type UnlistenFn } from '../platform/core';
import { CLIPBOARD_COMMANDS } from '../shell/common/constants';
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

/**
 * Reads one change at a time, so entries arrive in the order of the
 * clipboard's contents and the last one read is the newest. Changes that
 * come while a read runs need only one more read: the clipboard holds just
 * its latest content by then.
 */
const reportUnhandled = (error: unknown) => void Promise.reject(error);

export function createReadQueue(
  read: () => Promise<ReadEntry>,
  deliver: (entry: ReadEntry) => void,
  onError: (error: unknown) => void = reportUnhandled,
) {
  let running = false;
  let again = false;
  const run = async () => {
    running = true;
    try {
      do {
        again = false;
        try {
          deliver(await read());
        } catch (error) {
          // A failed read hands nothing on; the native log still hears of it.
          onError(error);
        }
      } while (again);
    } finally {
      running = false;
    }
  };
  return (): Promise<void> | void => {
    if (running) {
      again = true;
      return undefined;
    }
    return run();
  };
}

export function onClipboardUpdate(callback: (entry: ReadEntry) => unknown, read = readClipboard): Promise<UnlistenFn> {
  const filter = createRepeatFilter();
  const changed = createReadQueue(read, (entry) => filter(entry, (e) => void callback(e)));
  return listen(CLIPBOARD_COMMANDS.CLIPBOARD_UPDATE, () => void changed());
}
