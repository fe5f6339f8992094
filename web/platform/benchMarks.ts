// Timing marks of the test program: pages note when each stage of their
// work ended, and the bench reads the notes from the page by name.

/** Wall-clock milliseconds, comparable with the native side's stamps. */
export const wallNow = (): number => performance.timeOrigin + performance.now();

/** A list that keeps only its newest `max` items. */
export function boundedList<T>(max: number): { push(item: T): void; items(): T[]; take(): T[] } {
  let items: T[] = [];
  return {
    push(item) {
      items.push(item);
      if (items.length > max) items.shift();
    },
    items: () => [...items],
    take() {
      const taken = items;
      items = [];
      return taken;
    },
  };
}

/** Puts `read` where the bench's page scripts call it: `window[name]()`. */
export function exposeToBench(name: string, read: () => unknown): void {
  if (typeof window !== 'undefined') (window as unknown as Record<string, unknown>)[name] = read;
}
