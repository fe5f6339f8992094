// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { invoke } from './core';

// What the channel can carry is checked by the bridge itself (native tests).
describe('invoke', () => {
  afterEach(() => {
    delete window.__TERVOX_IPC__;
  });

  it.each<[string, () => unknown, string]>([
    ['a bridge that throws', () => { throw new Error('channel closed'); }, 'channel closed'],
  ])('settles when %s', async (_name, native, text) => {
    window.__TERVOX_IPC__ = { invoke: native as never, os: { type: 'linux', separator: '/' }, window: { label: 'main' } };
    await expect(invoke('plugin:fs|exists', { path: '/tmp/x' })).rejects.toBe(text);
  });

  it('rejects when there is no bridge', async () => {
    await expect(invoke('plugin:fs|exists', {})).rejects.toBe('native bridge unavailable');
  });
});
