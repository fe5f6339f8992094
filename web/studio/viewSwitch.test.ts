import { describe, expect, it } from 'vitest';
import { createViewSwitch } from './viewSwitch';

// Views are plain strings here; "slow:*" pages load when their gate opens.
function setUp(ready: Set<string>) {
  const applied: string[] = [];
  const gates = new Map<string, () => void>();
  const sw = createViewSwitch<string>({
    initial: 'home',
    apply: (v) => applied.push(v),
    isReady: (v) => ready.has(v),
    prepare: (v) =>
      ready.has(v) ? Promise.resolve() : new Promise<void>((resolve) => {
        gates.set(v, () => {
          ready.add(v);
          resolve();
        });
      }),
  });
  const open = async (v: string) => {
    for (let i = 0; i < 10 && !gates.has(v); i++) await Promise.resolve();
    gates.get(v)!();
    for (let i = 0; i < 10; i++) await Promise.resolve();
  };
  return { sw, applied, open };
}

describe('studio view switch', () => {
  it('applies a switch to a ready page within the call', () => {
    const { sw, applied } = setUp(new Set(['home', 'general']));
    sw.change(() => 'general');
    expect(applied).toEqual(['general']);
    expect(sw.current()).toBe('general');
  });

  it('keeps the old page until the new one has loaded', async () => {
    const { sw, applied, open } = setUp(new Set(['home']));
    sw.change(() => 'support');
    expect(applied).toEqual([]);
    expect(sw.current()).toBe('home');
    await open('support');
    expect(applied).toEqual(['support']);
  });

  it('applies a later switch to a ready page after the pending one, in order', async () => {
    const { sw, applied, open } = setUp(new Set(['home']));
    sw.change(() => 'support');
    sw.change(() => 'home');
    expect(applied).toEqual([]);
    await open('support');
    expect(applied).toEqual(['support', 'home']);
    expect(sw.current()).toBe('home');
  });

  it('hands each update the state the one before it left', async () => {
    const { sw, applied, open } = setUp(new Set(['home', 'home>a']));
    sw.change((prev) => `${prev}>slow`);
    sw.change((prev) => `${prev}>a`);
    await open('home>slow');
    await open('home>slow>a');
    expect(applied).toEqual(['home>slow', 'home>slow>a']);
  });

  it('applies nothing when the update leaves the state as it is', () => {
    const { sw, applied } = setUp(new Set(['home']));
    sw.change((prev) => prev);
    expect(applied).toEqual([]);
  });
});
