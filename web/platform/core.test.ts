// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { MAX_ARGS_DEPTH, invoke, unsendable } from './core';

function nested(levels: number): Record<string, unknown> {
  let v: Record<string, unknown> = {};
  for (let i = 0; i < levels; i += 1) v = { v };
  return v;
}

const shared = { a: 1 };
const cyclic: Record<string, unknown> = { name: 'x' };
cyclic.self = cyclic;

describe('arguments that cannot travel as JSON', () => {
  it.each<[string, unknown, string | null]>([
    ['plain values', { text: 'a', n: 1, ok: true, none: null, gone: undefined, list: [1, 'two', { three: 3 }] }, null],
    ['one object used twice is no cycle', { a: shared, b: [shared] }, null],
    ['nesting at the limit', nested(MAX_ARGS_DEPTH - 1), null],
    ['a function', { onDone: () => 1 }, 'args.onDone is a function'],
    ['a symbol inside a list', { list: [1, Symbol('s')] }, 'args.list[1] is a symbol'],
    ['a big integer', { size: 10n }, 'args.size is a big integer'],
    ['a cycle', { entry: cyclic }, 'args.entry.self refers back to itself'],
    ['nesting past the limit', nested(MAX_ARGS_DEPTH + 1), `is nested deeper than ${MAX_ARGS_DEPTH} levels`],
    ['nesting far past the limit', nested(100000), `is nested deeper than ${MAX_ARGS_DEPTH} levels`],
  ])('%s', (_name, args, problem) => {
    const found = unsendable(args);
    if (problem === null) expect(found).toBeNull();
    else expect(found).toContain(problem);
  });
});

describe('invoke', () => {
  afterEach(() => {
    delete window.__TERVOX_IPC__;
  });

  it('rejects unsendable arguments at once with a clear text and never reaches native code', async () => {
    const native = vi.fn(async () => 'answered');
    window.__TERVOX_IPC__ = { invoke: native, os: { type: 'linux', separator: '/' }, window: { label: 'main' } };
    await expect(invoke('plugin:fs|write_text_file', { path: '/tmp/x', contents: () => 'x' })).rejects.toBe(
      'invalid args for command plugin:fs|write_text_file: args.contents is a function, which cannot be sent as JSON',
    );
    expect(native).not.toHaveBeenCalled();
    await expect(invoke('plugin:fs|exists', { path: '/tmp/x' })).resolves.toBe('answered');
  });
});
