import { describe, expect, it } from 'vitest';
import { applyTheme, syncAutostart } from './generalEffects';
import { measureSelectWidth } from '../shell/components/selectWidth';

describe('start at log-on', () => {
  it.each([
    [true, false, ['isEnabled', 'enable']],
    [true, true, ['isEnabled']],
    [false, true, ['isEnabled', 'disable']],
    [false, false, ['isEnabled']],
  ])('wanted %j with the entry present %j calls %j', async (wanted, present, calls) => {
    const seen: string[] = [];
    await syncAutostart(wanted, {
      isEnabled: async () => (seen.push('isEnabled'), present),
      enable: async () => seen.push('enable'),
      disable: async () => seen.push('disable'),
    });
    expect(seen).toEqual(calls);
  });
});

describe('theme', () => {
  it.each([
    ['auto', 'dark', null, true],
    ['auto', 'light', null, false],
    ['dark', 'light', 'dark', true],
    ['light', 'dark', 'light', false],
  ] as const)('%s with the system %s sets the window to %j, dark %j', async (setting, system, windowTheme, dark) => {
    const set: unknown[] = [];
    const isDark = await applyTheme(setting, { setTheme: async (t) => set.push(t), theme: async () => system });
    expect([set, isDark]).toEqual([[windowTheme], dark]);
  });
});

describe('select width', () => {
  const measurer = () => ({ context: { font: '', measureText: (s: string) => ({ width: s.length * 7 }) }, dispose: () => {} });
  it.each([
    ['no options list', undefined, measurer, 100],
    ['an empty list', [], measurer, 43],
    ['no drawing context', [{ label: 'Auto', value: 1 }], () => ({ context: null, dispose: () => {} }), 100],
    ['the widest label', [{ label: 'Auto', value: 1 }, { label: 'English', value: 2 }], measurer, 49 + 43],
  ])('%s', (_name, options, make, width) => {
    expect(measureSelectWidth(options, make, () => '14px sans-serif')).toBe(width);
  });
});
