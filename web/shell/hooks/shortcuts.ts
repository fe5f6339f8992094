// Global shortcuts that follow a setting for as long as a component lives.
import { useEffect, useRef } from 'react';
import * as shortcuts from '../../platform/globalShortcut';
import type { ShortcutEvent } from '../../platform/globalShortcut';

export type ShortcutValue = string | string[] | undefined | null;

export interface ShortcutService {
  isRegistered(shortcut: string): Promise<boolean>;
  /** Whether this window itself has registered the combination. */
  heldHere(shortcut: string): boolean;
  register(shortcut: string, handler: (event: ShortcutEvent) => void): Promise<void>;
  unregister(shortcut: string): Promise<void>;
}

const listOf = (v: ShortcutValue): string[] => (Array.isArray(v) ? v : v ? [v] : []).filter((s) => s !== '');

/**
 * Moves the registration from the remembered value to the next one; answers
 * the value to remember. A failing call stops here and rejects, leaving the
 * remembered value as it was. Giving a combination up ends only this
 * window's hold on it (another row may name it too), and a combination
 * another window holds is registered here as well, so that this row's
 * combination does this row's action.
 */
export async function syncShortcuts(
  service: ShortcutService,
  remembered: ShortcutValue,
  next: ShortcutValue,
  handler: (event: ShortcutEvent) => void,
): Promise<ShortcutValue> {
  for (const s of listOf(remembered)) {
    if (await service.isRegistered(s)) await service.unregister(s);
  }
  const wanted = listOf(next);
  if (wanted.length === 0) return remembered;
  for (const s of wanted) {
    if (!service.heldHere(s)) {
      await service.register(s, (event) => {
        if (event.state !== 'Released') handler(event);
      });
    }
  }
  return next;
}

const shellShortcuts: ShortcutService = {
  isRegistered: (s) => shortcuts.isRegistered(s),
  heldHere: (s) => shortcuts.heldHere(s),
  register: (s, h) => shortcuts.register(s, h),
  unregister: (s) => shortcuts.unregister(s),
};

export function useGlobalShortcut(handler: (event: ShortcutEvent) => void, deps: [ShortcutValue, ...unknown[]]): void {
  const remembered = useRef<ShortcutValue>(deps[0]);
  const current = useRef<ShortcutValue>(deps[0]);
  current.current = deps[0];
  // One registration change at a time, in the order of the renders.
  const chain = useRef<Promise<unknown>>(Promise.resolve());
  useEffect(() => {
    const next = deps[0];
    const run = chain.current.then(async () => {
      remembered.current = await syncShortcuts(shellShortcuts, remembered.current, next, handler);
    });
    // A refused registration still reaches the native log as an unhandled rejection.
    chain.current = run.catch((e) => void Promise.reject(e));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, deps);
  useEffect(
    () => () => {
      for (const s of listOf(current.current)) {
        shortcuts.unregister(s).catch((e) => console.warn(`Failed to unregister shortcut: ${s}`, e));
      }
    },
    [],
  );
}
