// Watching one key of a store, from plain code and from a component.
import { useEffect, useRef } from 'react';
import { subscribe } from 'valtio';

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
