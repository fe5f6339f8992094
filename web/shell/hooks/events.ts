// Hooks that tie a component's life to app events and to the window's focus.
import { useEffect, useRef } from 'react';
import { listen, type EventMessage, type EventName, type EventPayload, type UnlistenFn } from '../../platform/core';
import { getCurrentWindow } from '../../platform/window';
import { isMacOS } from '../common/values';

export function useAppEvent<E extends EventName>(event: E, handler: (msg: EventMessage<EventPayload<E>>) => void): void {
  const first = useRef(handler);
  useEffect(() => {
    let stop: UnlistenFn | null = null;
    let unmounted = false;
    void listen(event, (m) => first.current(m)).then((fn) => {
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
    // No wait on macOS is asked for; on Linux it is always 100 ms.
    const wait = isMacOS() ? 0 : 100;
    const deliver = debounce((focused: boolean) => {
      const cb = focused ? first.current.onFocus : first.current.onBlur;
      cb?.();
    }, wait);
    void getCurrentWindow().onFocusChanged(deliver);
  }, []);
}
