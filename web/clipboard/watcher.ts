// Turns each announced clipboard change into one read entry for the panel.
import { listen, type UnlistenFn } from '../platform/core';
import { CLIPBOARD_COMMANDS } from '../shell/constants';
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

export function onClipboardUpdate(callback: (entry: ReadEntry) => unknown, read = readClipboard): Promise<UnlistenFn> {
  const filter = createRepeatFilter();
  return listen(CLIPBOARD_COMMANDS.CLIPBOARD_UPDATE, async () => {
    // Each change reads on its own; a failed read hands nothing on.
    const entry = await read();
    filter(entry, (e) => void callback(e));
  });
}
