// In-window key bindings ("ctrl.d", "esc") and the hook that listens for them.
import { useEffect, useRef } from 'react';
import { bindingCodes } from '../common/shortcutKeys';
import { isMacOS } from '../common/values';

const MODIFIERS = ['ctrl', 'shift', 'alt', 'meta'] as const;
type Modifier = (typeof MODIFIERS)[number];

export type KeyPress = Pick<KeyboardEvent, 'code' | 'ctrlKey' | 'shiftKey' | 'altKey' | 'metaKey'>;

const held = (e: KeyPress, m: Modifier) =>
  ({ ctrl: e.ctrlKey, shift: e.shiftKey, alt: e.altKey, meta: e.metaKey })[m];

export function matchesFilter(e: KeyPress, filter: string, exact = true): boolean {
  const names = filter.toLowerCase().split('.').filter(Boolean);
  const wantedMods = new Set(names.filter((n): n is Modifier => (MODIFIERS as readonly string[]).includes(n)));
  for (const m of wantedMods) if (!held(e, m)) return false;
  for (const n of names) {
    if (wantedMods.has(n as Modifier)) continue;
    if (!bindingCodes(n).includes(e.code)) return false;
  }
  if (exact) for (const m of MODIFIERS) if (!wantedMods.has(m) && held(e, m)) return false;
  return true;
}

/** The filter a press matches, or null; Meta counts only on macOS, Ctrl only elsewhere. */
export function matchKeyBinding(e: KeyPress, filter: string | string[], macOS: boolean, exact = true): string | null {
  const matched = (Array.isArray(filter) ? filter : [filter]).find((f) => matchesFilter(e, f, exact));
  if (matched === undefined) return null;
  // Cmd in Ctrl's place on macOS is asked for; on Linux a press with Meta never matches.
  if ((e.metaKey && !macOS) || (e.ctrlKey && macOS)) return null;
  return matched;
}

export interface KeyBindingOptions extends AddEventListenerOptions {
  exactMatch?: boolean;
  target?: EventTarget;
  events?: string[];
}

export function useKeyBinding(
  filter: string | string[],
  handler: (event: KeyboardEvent, matched: string) => void,
  options: KeyBindingOptions = {},
): void {
  const latest = useRef(handler);
  latest.current = handler;
  const key = Array.isArray(filter) ? filter.join('|') : filter;
  const { exactMatch = true, target, events = ['keydown'], ...listenerOptions } = options;
  useEffect(() => {
    const on = target ?? window;
    const listener = (ev: Event) => {
      const e = ev as KeyboardEvent;
      const matched = matchKeyBinding(e, filter, isMacOS(), exactMatch);
      if (matched === null) return;
      e.preventDefault();
      latest.current(e, matched);
    };
    for (const type of events) on.addEventListener(type, listener, listenerOptions);
    return () => {
      for (const type of events) on.removeEventListener(type, listener, listenerOptions);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, exactMatch, target, events.join('|')]);
}
