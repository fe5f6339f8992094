import { describe, expect, it, vi } from 'vitest';

const nav = vi.hoisted(() => ({ tab: vi.fn(async () => {}), show: vi.fn() }));
vi.mock('../shell/windows/windows', () => ({ showWindowTab: nav.tab, showWindow: nav.show }));

import { cardColours, greetingKey, msUntilGreetingChange, runAction, type ActionKey } from './home';

describe('the greeting', () => {
  it.each([
    ['03:00', 3, 0, 'home.greeting.morning'],
    ['11:59', 11, 59, 'home.greeting.morning'],
    ['12:00', 12, 0, 'home.greeting.afternoon'],
    ['17:59', 17, 59, 'home.greeting.afternoon'],
    ['18:00', 18, 0, 'home.greeting.evening'],
    ['23:59', 23, 59, 'home.greeting.evening'],
  ])('at %s local time', (_, h, m, key) => {
    expect(greetingKey(new Date(2026, 5, 1, h, m))).toBe(key);
  });

  it.each([
    ['03:00:00', [3, 0, 0], 9 * 3600_000],
    ['11:59:59', [11, 59, 59], 1000],
    ['12:00:00', [12, 0, 0], 6 * 3600_000],
    ['17:30:00', [17, 30, 0], 30 * 60_000],
    ['18:00:00', [18, 0, 0], 6 * 3600_000],
    // The next change is the next day's midnight.
    ['23:59:30', [23, 59, 30], 30_000],
  ])('next changes %s from now by the clock', (_, [h, m, sec], ms) => {
    const now = new Date(2026, 5, 1, h, m, sec);
    expect(msUntilGreetingChange(now)).toBe(ms);
    expect(greetingKey(new Date(now.getTime() + ms))).not.toBe(greetingKey(now));
  });
});

describe('the cards and quick tools', () => {
  it.each<[ActionKey, string | null, string | null]>([
    ['prompts', 'prompts', null],
    // The gallery tab, not the templates sub-view.
    ['templates', 'prompts/gallery', null],
    ['prompt_tools', 'prompts/tools', null],
    ['agent', null, 'agent'],
    ['general', 'general', null],
    ['about', 'about', null],
  ])('%s leads to its view', (key, view, shown) => {
    nav.tab.mockClear();
    nav.show.mockClear();
    runAction(key);
    expect(nav.tab.mock.calls).toEqual(view ? [['preference', view]] : []);
    expect(nav.show.mock.calls).toEqual(shown ? [[shown]] : []);
  });

  it('colour the icon boxes by key and darken every box in dark mode', () => {
    expect(cardColours('agent', false)).toEqual({ background: '#f6ffed', icon: '#52c41a' });
    expect(cardColours('templates', false)).toEqual({ background: '#e6f7ff', icon: '#1677ff' });
    expect(cardColours('agent', true)).toEqual({ background: 'rgba(255,255,255,0.1)', icon: '#52c41a' });
  });
});
