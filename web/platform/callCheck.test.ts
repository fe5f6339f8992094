import { describe, expect, it } from 'vitest';
import source from './callCheck.js?raw';
import refusals from './callRefusals.json?raw';

// The call check as the shell builds it, with small limits so that a case
// shows the rule rather than the machine's memory.
const check = (limits: { depth: number; size: number; members?: number }) =>
  new Function(`return (${source})`)()(limits) as (value: unknown) => string | null;

// The cases the shell's own test runs with the build's limits, here with small ones.
describe('what a call may not carry', () => {
  const limits = { depth: 50, size: 1000, members: 100 };
  const unsendable = check(limits);
  const { prelude, cases } = JSON.parse(refusals) as { prelude: string; cases: { name: string; args: string; problem: string | null }[] };
  const value = (args: string) => new Function('limits', `${prelude} return (${args});`)(limits) as unknown;
  const said = (problem: string) =>
    problem.replace('{depth}', String(limits.depth)).replace('{size}', String(limits.size)).replace('{members}', String(limits.members));
  it.each(cases.map((c) => [c.name, c] as const))('%s', (_, c) => {
    const got = unsendable(value(c.args));
    if (c.problem === null) expect(got).toBeNull();
    else expect(got).toContain(said(c.problem));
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
