import { describe, expect, it } from 'vitest';
import source from '../public/immediate.js?raw';

// The page's setImmediate in a small window whose postMessage delivers in a
// later task, as a browser's does.
function load(existing?: unknown) {
  const listeners: Array<(e: { data: unknown; stopImmediatePropagation(): void }) => void> = [];
  const seen: unknown[] = [];
  const win: Record<string, any> = {
    setImmediate: existing,
    addEventListener: (type: string, fn: (typeof listeners)[number]) => type === 'message' && listeners.push(fn),
    postMessage: (data: unknown) =>
      setTimeout(() => {
        let stopped = false;
        for (const fn of listeners) if (!stopped) fn({ data, stopImmediatePropagation: () => (stopped = true) });
        if (!stopped) seen.push(data);
      }, 0),
  };
  new Function('window', source)(win);
  return { win, seen };
}

const settle = () => new Promise((r) => setTimeout(r, 20));

describe('setImmediate for the page', () => {
  it('runs callbacks in order, each with its arguments, and skips a cleared one', async () => {
    const { win } = load();
    const ran: string[] = [];
    win.setImmediate((a: string, b: string) => ran.push(a + b), 'a', '1');
    const cleared = win.setImmediate(() => ran.push('cleared'));
    win.setImmediate(() => {
      ran.push('b');
      win.setImmediate(() => ran.push('queued from a callback'));
    });
    win.clearImmediate(cleared);
    expect(ran).toEqual([]);
    await settle();
    expect(ran).toEqual(['a1', 'b', 'queued from a callback']);
  });

  it("leaves other messages to the page's own listeners and keeps a setImmediate already there", async () => {
    const { win, seen } = load();
    win.postMessage('from a frame');
    win.setImmediate(() => {});
    await settle();
    expect(seen).toEqual(['from a frame']);
    const own = () => 0;
    expect(load(own).win.setImmediate).toBe(own);
  });
});
