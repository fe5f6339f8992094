// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { invoke } from './core';

// What the channel can carry is checked by the bridge itself (native tests).
describe('invoke', () => {
  afterEach(() => {
    delete window.__TERVOX_IPC__;
    delete window.__tervoxWatchCalls;
  });

  it.each<[string, () => unknown, string]>([
    ['a bridge that throws', () => { throw new Error('channel closed'); }, 'channel closed'],
  ])('settles when %s', async (_name, native, text) => {
    window.__TERVOX_IPC__ = { invoke: native as never, os: { type: 'linux', separator: '/' }, window: { label: 'main' } };
    await expect(invoke('plugin:fs|exists', { path: '/tmp/x' })).rejects.toBe(text);
  });

  it('rejects when there is no bridge', async () => {
    await expect(invoke('plugin:fs|exists', { path: '/tmp/x' })).rejects.toBe('native bridge unavailable');
  });

  // A page script could set the watcher in any build: only the test program's pages heed it.
  it.each<[string, Record<string, unknown> | undefined, number]>([
    ['in the test program', { testBuild: true }, 1],
    ['never in the release program', undefined, 0],
    ['never for a switch other than true', { testBuild: 'yes' }, 0],
  ])('lets the bench watch calls %s', async (_name, values, watched) => {
    window.__TERVOX_IPC__ = {
      invoke: async () => 7,
      os: { type: 'linux', separator: '/' },
      window: { label: 'main' },
      values,
    };
    const seen: [string, unknown, unknown][] = [];
    window.__tervoxWatchCalls = (cmd, args, answer) => void answer.then((v) => seen.push([cmd, args, v]));
    await expect(invoke('plugin:sql|select', { db: 'sqlite:t.db', query: 'SELECT 1', values: [] })).resolves.toBe(7);
    await Promise.resolve();
    expect(seen).toEqual(watched ? [['plugin:sql|select', { db: 'sqlite:t.db', query: 'SELECT 1', values: [] }, 7]] : []);
  });
});
