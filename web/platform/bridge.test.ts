import { describe, expect, it, vi } from 'vitest';
import source from './bridge.js?raw';

// The bridge as the shell runs it, in a small fake of the page's window.

type Answer = { ok: true; value: unknown; held?: number } | { ok: false; error: string };
type Ipc = {
  invoke(cmd: unknown, args?: unknown): Promise<unknown>;
  os: unknown;
  window: { label: string; transparent: boolean };
  values: Record<string, unknown>;
};

const GONE = 'held text gone';
const MIN = 300;

function load(answer: (message: Record<string, unknown>) => Answer | Error) {
  const sent: Record<string, unknown>[] = [];
  // Calls go out as JSON text; answers arrive as the text of the reply's error message.
  const postMessage = vi.fn((text: string) => {
    expect(typeof text).toBe('string');
    const m = JSON.parse(text) as Record<string, unknown>;
    sent.push(m);
    const a = answer(m);
    return Promise.reject(a instanceof Error ? a : new Error(JSON.stringify(a)));
  });
  const win: Record<string, unknown> = { webkit: { messageHandlers: { tervox: { postMessage } } } };
  const bridge = new Function('window', `return (${source})`)(win);
  const unsendable = (v: Record<string, unknown>) => (typeof v.f === 'function' ? 'args.f is a function, which cannot be sent as JSON' : null);
  bridge(
    {
      key: 'k3y',
      handler: 'tervox',
      values: { locale: 'de' },
      label: 'main',
      transparent: true,
      heldMin: MIN,
      heldCount: 2,
      heldGone: GONE,
      maxText: 2000,
    },
    unsendable,
  );
  return { ipc: win.__TERVOX_IPC__ as Ipc, win, sent, postMessage };
}

describe('the page bridge', () => {
  it('gives the page a fixed object with its window and values', () => {
    const { ipc, win } = load(() => ({ ok: true, value: null }));
    expect(ipc.window).toEqual({ label: 'main', transparent: true });
    expect(ipc.values).toEqual({ locale: 'de' });
    expect(ipc.os).toEqual({ type: 'linux', separator: '/' });
    expect(Object.isFrozen(ipc)).toBe(true);
    expect(() => {
      win.__TERVOX_IPC__ = 'replaced';
    }).toThrow(TypeError);
    expect(() => delete win.__TERVOX_IPC__).toThrow(TypeError);
    expect(win.__TERVOX_IPC__).toBe(ipc);
  });

  it('sends each call with the key and settles it with the answer', async () => {
    const { ipc, sent } = load((m) =>
      m.cmd === 'bad' ? { ok: false, error: 'no such command' } : { ok: true, value: { echo: m.args } },
    );
    await expect(ipc.invoke('plugin:sql|execute', { q: 1 })).resolves.toEqual({ echo: { q: 1 } });
    await expect(ipc.invoke(7)).resolves.toEqual({ echo: {} });
    await expect(ipc.invoke('bad')).rejects.toBe('no such command');
    expect(sent.map((m) => [m.key, m.cmd])).toEqual([
      ['k3y', 'plugin:sql|execute'],
      ['k3y', '7'],
      ['k3y', 'bad'],
    ]);
  });

  it('refuses what cannot be sent without sending it', async () => {
    const { ipc, postMessage } = load(() => ({ ok: true, value: null }));
    await expect(ipc.invoke('x', { f: () => 1 })).rejects.toBe(
      'invalid args for command x: args.f is a function, which cannot be sent as JSON',
    );
    expect(postMessage).not.toHaveBeenCalled();
  });

  it('refuses a call whose text is longer than native code reads, escapes counted', async () => {
    const { ipc, postMessage } = load(() => ({ ok: true, value: null }));
    // 1000 line breaks are 2000 characters of JSON text.
    await expect(ipc.invoke('x', { t: '\n'.repeat(1000) })).rejects.toMatch(
      /^invalid args for command x: the call is too large to send: its text is \d+ characters, a call holds at most 2000$/,
    );
    expect(postMessage).not.toHaveBeenCalled();
    await expect(ipc.invoke('x', { t: '\n'.repeat(800) })).resolves.toBeNull();
  });

  it('passes on a failure of the channel itself', async () => {
    const { ipc } = load(() => new Error('page is going away'));
    await expect(ipc.invoke('x')).rejects.toThrow('page is going away');
  });

  it('names a long answered text by its number, and sends it whole once it is gone', async () => {
    const long = 'x'.repeat(MIN);
    let gone = false;
    const { ipc, sent } = load((m) => {
      if (m.cmd === 'read') return { ok: true, value: long, held: 7 };
      if (m.held && gone) return { ok: false, error: GONE };
      return { ok: true, value: 'saved' };
    });
    await ipc.invoke('read');
    await ipc.invoke('save', { rows: [{ text: long }], short: 'x' });
    expect(sent[1]).toMatchObject({ args: { rows: [{ text: null }], short: 'x' }, held: [[['rows', 0, 'text'], 7]] });

    gone = true;
    await expect(ipc.invoke('save', { text: long })).resolves.toBe('saved');
    expect(sent.slice(2)).toMatchObject([{ args: { text: null }, held: [[['text'], 7]] }, { args: { text: long } }]);
    expect(sent[3].held).toBeUndefined();
    await ipc.invoke('save', { text: long });
    expect(sent[4].held).toBeUndefined(); // forgotten after the refusal
  });

  it('keeps only the last few long texts', async () => {
    const texts = ['a', 'b', 'c'].map((c) => c.repeat(MIN));
    let n = 0;
    const { ipc, sent } = load((m) => (m.cmd === 'read' ? { ok: true, value: texts[n++], held: n } : { ok: true, value: 0 }));
    for (let i = 0; i < texts.length; i++) await ipc.invoke('read');
    await ipc.invoke('save', { list: texts });
    expect(sent.at(-1)).toMatchObject({ args: { list: ['a'.repeat(MIN), null, null] }, held: [[['list', 1], 2], [['list', 2], 3]] });
  });
});
