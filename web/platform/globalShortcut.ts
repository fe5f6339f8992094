// System-wide keyboard shortcuts ("Alt+V", "Command+Shift+1").
import { type CommandName, invoke, listen, type UnlistenFn } from './core';

const gs = <N extends CommandName<'global-shortcut'>>(name: N) => `plugin:global-shortcut|${name}` as const;

export const GLOBAL_SHORTCUT_EVENT = 'global-shortcut';

export type ShortcutState = 'Pressed' | 'Released';
export interface ShortcutEvent {
  shortcut: string;
  id: number;
  state: ShortcutState;
}
export type ShortcutHandler = (event: ShortcutEvent) => void;

const handlers = new Map<string, ShortcutHandler>();
let unlistenNative: Promise<UnlistenFn> | null = null;

function ensureListening() {
  unlistenNative ??= listen(GLOBAL_SHORTCUT_EVENT, (m) => {
    handlers.get(m.payload.shortcut)?.(m.payload);
  });
  return unlistenNative;
}

/** Registers shortcuts; rejects with the native text when one cannot be taken. */
export async function register(shortcuts: string | string[], handler: ShortcutHandler): Promise<void> {
  const list = Array.isArray(shortcuts) ? shortcuts : [shortcuts];
  await ensureListening();
  await invoke(gs('register'), { shortcuts: list });
  for (const s of list) handlers.set(s, handler);
}

export async function unregister(shortcuts: string | string[]): Promise<void> {
  const list = Array.isArray(shortcuts) ? shortcuts : [shortcuts];
  await invoke(gs('unregister'), { shortcuts: list });
  for (const s of list) handlers.delete(s);
}

/** Whether this window registered the combination (another window may hold it as well). */
export function heldHere(shortcut: string): boolean {
  return handlers.has(shortcut);
}

export function isRegistered(shortcut: string) {
  return invoke(gs('is_registered'), { shortcut });
}

/**
 * Gives every shortcut of the program back to the system while a field of
 * this window records keys; `resumeShortcuts` takes them again (so do this
 * window's loss of focus, its hiding and its page's end). Only the focused
 * window may suspend.
 */
export function suspendShortcuts(): Promise<void> {
  return invoke(gs('suspend'), {});
}

export function resumeShortcuts(): Promise<void> {
  return invoke(gs('resume'), {});
}
