import { describe, expect, it } from 'vitest';
import { matchesFilter, matchKeyBinding, type KeyPress } from './keyBinding';

describe('key bindings', () => {
  const press = (code: string, mods: Partial<KeyPress> = {}): KeyPress => ({
    code,
    ctrlKey: false,
    shiftKey: false,
    altKey: false,
    metaKey: false,
    ...mods,
  });
  it.each([
    ['Esc matches "esc"', press('Escape'), ['esc', 'meta.w'], false, 'esc'],
    ['Meta+W off macOS is ignored', press('KeyW', { metaKey: true }), ['esc', 'meta.w'], false, null],
    ['Meta+W on macOS hides', press('KeyW', { metaKey: true }), ['esc', 'meta.w'], true, 'meta.w'],
    ['Ctrl+D off macOS', press('KeyD', { ctrlKey: true }), ['meta.d', 'ctrl.d'], false, 'ctrl.d'],
    ['Ctrl+D on macOS is ignored', press('KeyD', { ctrlKey: true }), ['meta.d', 'ctrl.d'], true, null],
    ['Ctrl+Shift+D is not "ctrl.d"', press('KeyD', { ctrlKey: true, shiftKey: true }), 'ctrl.d', false, null],
    ['Shift+Esc is not "esc"', press('Escape', { shiftKey: true }), 'esc', false, null],
    ['an arrow key', press('ArrowUp'), 'uparrow', false, 'uparrow'],
  ])('%s', (_, e, filter, macOS, expected) => {
    expect(matchKeyBinding(e, filter, macOS)).toBe(expected);
  });

  it.each([
    ['the keypad Enter as "enter"', 'NumpadEnter', 'enter', true],
    ['a keypad digit as its digit', 'Numpad7', '7', true],
    ['Delete, which no shortcut holds', 'Delete', 'delete', true],
    ['Page Down', 'PageDown', 'pagedown', true],
    ['another letter', 'KeyE', 'd', false],
    ['a name no key has', 'Escape', 'escape', false],
  ])('takes %s', (_, code, filter, matched) => {
    expect(matchesFilter(press(code), filter)).toBe(matched);
  });

  it('lets extra modifiers through when exact matching is off', () => {
    expect(matchKeyBinding(press('KeyD', { ctrlKey: true, shiftKey: true }), 'ctrl.d', false, false)).toBe('ctrl.d');
  });
});
