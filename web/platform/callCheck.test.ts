import { describe, expect, it } from 'vitest';
import source from './callCheck.js?raw';

// The call check as the shell builds it, with small limits so that a case
// shows the rule rather than the machine's memory.
const check = (limits: { depth: number; size: number }) =>
  new Function(`return (${source})`)()(limits) as (value: unknown) => string | null;

describe('the size of a call', () => {
  const unsendable = check({ depth: 50, size: 100 });
  it.each([
    ['a text at the limit', { t: 'x'.repeat(99) }, null],
    ['a text past it', { t: 'x'.repeat(101) }, 'args.t is too large to send: a call holds at most 100'],
    ['texts that add up past it', { a: 'x'.repeat(60), b: ['y'.repeat(40)] }, 'args.b[0] is too large'],
    ['a list of many members', { l: new Array(200).fill(0) }, 'args.l is too large'],
    ['a typed list', { bytes: new Uint8Array(200) }, 'args.bytes is too large'],
    ['an object of many members', { o: Object.fromEntries(Array.from({ length: 200 }, (_, i) => [`k${i}`, 1])) }, 'args.o is too large'],
  ])('%s', (_, value, problem) => {
    const got = unsendable(value);
    if (problem === null) expect(got).toBeNull();
    else expect(got).toContain(problem);
  });
});

describe('a huge argument is refused before any of it is read', () => {
  // The build's own bound; a walk over any of these takes many seconds.
  const unsendable = check({ depth: 10000, size: 48 << 20 });
  it.each([
    ['a list of 2^32 - 1 holes', () => ({ l: new Array(2 ** 32 - 1) }), 'args.l is too large'],
    ['a 64 MB byte list', () => ({ data: { bytes: new Uint8Array(64 << 20) } }), 'args.data.bytes is too large'],
    ['a list that claims a huge length', () => ({ l: new Proxy([], { get: (t, k) => (k === 'length' ? 2 ** 32 - 1 : Reflect.get(t, k)), ownKeys: () => { throw new Error('walked'); } }) }), 'args.l is too large'],
  ])('%s', (_, make, problem) => {
    expect(unsendable(make())).toContain(problem);
  });
});
