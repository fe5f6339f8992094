// Hooks that tie a component's life to events, store keys, shortcuts,
// focus changes and key presses.
import { useEffect, useRef } from 'react';
import { subscribe } from 'valtio';
import { listen, type EventMessage, type UnlistenFn } from '../../platform/core';
import * as shortcuts from '../../platform/globalShortcut';
import type { ShortcutEvent } from '../../platform/globalShortcut';
import { getCurrentWindow } from '../../platform/window';
import { isMacOS } from '../common/values';

export function useAppEvent<T = unknown>(event: string, handler: (msg: EventMessage<T>) => void): void {
  const first = useRef(handler);
  useEffect(() => {
    let stop: UnlistenFn | null = null;
    let unmounted = false;
    void listen<T>(event, (m) => first.current(m)).then((fn) => {
      // Unmounted while the listener was being set up: let it go at once.
      if (unmounted) fn();
      else stop = fn;
    });
    return () => {
      unmounted = true;
      stop?.();
    };
  }, [event]);
}

/** Watches one key of a store: once at start, then on every change of its value. */
export function watchStoreKey<S extends object, K extends keyof S>(store: S, key: K, callback: (value: S[K]) => void) {
  let seen = store[key];
  callback(seen);
  return subscribe(store, () => {
    const now = store[key];
    if (Object.is(now, seen)) return;
    seen = now;
    callback(now);
  });
}

export function useWatchStoreKey<S extends object, K extends keyof S>(store: S, key: K, callback: (value: S[K]) => void) {
  const first = useRef(callback);
  const unsubscribe = useRef<() => void>(() => {});
  useEffect(() => {
    unsubscribe.current = watchStoreKey(store, key, (v) => first.current(v));
    return () => unsubscribe.current();
  }, [store, key]);
  return unsubscribe.current;
}

export type ShortcutValue = string | string[] | undefined | null;

export interface ShortcutService {
  isRegistered(shortcut: string): Promise<boolean>;
  register(shortcut: string, handler: (event: ShortcutEvent) => void): Promise<void>;
  unregister(shortcut: string): Promise<void>;
}

const listOf = (v: ShortcutValue): string[] => (Array.isArray(v) ? v : v ? [v] : []).filter((s) => s !== '');

/**
 * Moves the registration from the remembered value to the next one; answers
 * the value to remember. A failing call stops here and rejects, leaving the
 * remembered value as it was.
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
    if (!(await service.isRegistered(s))) {
      await service.register(s, (event) => {
        if (event.state !== 'Released') handler(event);
      });
    }
  }
  return next;
}

const shellShortcuts: ShortcutService = {
  isRegistered: (s) => shortcuts.isRegistered(s),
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

/** Delivers only the last of a burst of calls, once `wait` ms pass without another. */
export function debounce<A extends unknown[]>(fn: (...args: A) => void, wait: number) {
  let timer: ReturnType<typeof setTimeout> | undefined;
  return (...args: A) => {
    if (timer !== undefined) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = undefined;
      fn(...args);
    }, wait);
  };
}

export function useWindowFocus({ onFocus, onBlur }: { onFocus?: () => void; onBlur?: () => void }): void {
  const first = useRef({ onFocus, onBlur });
  useEffect(() => {
    const deliver = debounce((focused: boolean) => {
      const cb = focused ? first.current.onFocus : first.current.onBlur;
      cb?.();
    }, isMacOS() ? 0 : 100);
    void getCurrentWindow().onFocusChanged(deliver);
  }, []);
}

const MODIFIERS = ['ctrl', 'shift', 'alt', 'meta'] as const;
type Modifier = (typeof MODIFIERS)[number];

const KEY_CODES: Record<string, string[]> = {
  esc: ['Escape'],
  enter: ['Enter', 'NumpadEnter'],
  space: ['Space'],
  tab: ['Tab'],
  backspace: ['Backspace'],
  delete: ['Delete'],
  insert: ['Insert'],
  home: ['Home'],
  end: ['End'],
  pageup: ['PageUp'],
  pagedown: ['PageDown'],
  leftarrow: ['ArrowLeft'],
  uparrow: ['ArrowUp'],
  rightarrow: ['ArrowRight'],
  downarrow: ['ArrowDown'],
  graveaccent: ['Backquote'],
  dash: ['Minus'],
  equalsign: ['Equal'],
  openbracket: ['BracketLeft'],
  closebracket: ['BracketRight'],
  singlequote: ['Quote'],
  forwardslash: ['Slash'],
  backslash: ['Backslash'],
  semicolon: ['Semicolon'],
  comma: ['Comma'],
  period: ['Period'],
};

function codesFor(name: string): string[] {
  if (KEY_CODES[name]) return KEY_CODES[name];
  if (/^[a-z]$/.test(name)) return [`Key${name.toUpperCase()}`];
  if (/^[0-9]$/.test(name)) return [`Digit${name}`, `Numpad${name}`];
  if (/^f([1-9]|1[0-2])$/.test(name)) return [name.toUpperCase()];
  return [];
}

export type KeyPress = Pick<KeyboardEvent, 'code' | 'ctrlKey' | 'shiftKey' | 'altKey' | 'metaKey'>;

const held = (e: KeyPress, m: Modifier) =>
  ({ ctrl: e.ctrlKey, shift: e.shiftKey, alt: e.altKey, meta: e.metaKey })[m];

export function matchesFilter(e: KeyPress, filter: string, exact = true): boolean {
  const names = filter.toLowerCase().split('.').filter(Boolean);
  const wantedMods = new Set(names.filter((n): n is Modifier => (MODIFIERS as readonly string[]).includes(n)));
  for (const m of wantedMods) if (!held(e, m)) return false;
  for (const n of names) {
    if (wantedMods.has(n as Modifier)) continue;
    if (!codesFor(n).includes(e.code)) return false;
  }
  if (exact) for (const m of MODIFIERS) if (!wantedMods.has(m) && held(e, m)) return false;
  return true;
}

/** The filter a press matches, or null; Meta counts only on macOS, Ctrl only elsewhere. */
export function matchKeyBinding(e: KeyPress, filter: string | string[], macOS: boolean, exact = true): string | null {
  const matched = (Array.isArray(filter) ? filter : [filter]).find((f) => matchesFilter(e, f, exact));
  if (matched === undefined) return null;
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
