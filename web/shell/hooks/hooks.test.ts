import { describe, expect, it } from 'vitest';
import { proxy } from 'valtio';
import type { ShortcutEvent } from '../../platform/globalShortcut';
import { matchKeyBinding, syncShortcuts, watchStoreKey, type KeyPress, type ShortcutService } from './hooks';

function fakeShortcuts(refuse: string[] = []) {
  const held = new Map<string, (e: ShortcutEvent) => void>();
  const calls: string[] = [];
  const service: ShortcutService = {
    isRegistered: async (s) => held.has(s),
    register: async (s, h) => {
      if (refuse.includes(s)) throw `${s} is held by another program`;
      calls.push(`register ${s}`);
      held.set(s, h);
    },
    unregister: async (s) => {
      calls.push(`unregister ${s}`);
      held.delete(s);
    },
  };
  return { service, held, calls };
}

describe('shortcut registration', () => {
  it('follows the setting: a new value replaces the old, an empty one only unregisters', async () => {
    const { service, held, calls } = fakeShortcuts();
    let remembered = await syncShortcuts(service, 'Alt+V', 'Alt+V', () => {});
    remembered = await syncShortcuts(service, remembered, 'Control+Shift+V', () => {});
    expect([...held.keys()]).toEqual(['Control+Shift+V']);
    remembered = await syncShortcuts(service, remembered, '', () => {});
    expect([...held.keys()]).toEqual([]);
    remembered = await syncShortcuts(service, remembered, 'Alt+B', () => {});
    expect([...held.keys()]).toEqual(['Alt+B']);
    expect(calls).toEqual(['register Alt+V', 'unregister Alt+V', 'register Control+Shift+V', 'unregister Control+Shift+V', 'register Alt+B']);
    expect(remembered).toBe('Alt+B');
  });

  it('calls the handler on a press, never on the release', async () => {
    const { service, held } = fakeShortcuts();
    const got: string[] = [];
    await syncShortcuts(service, undefined, 'Alt+A', (e) => got.push(e.state));
    held.get('Alt+A')!({ shortcut: 'Alt+A', id: 1, state: 'Pressed' });
    held.get('Alt+A')!({ shortcut: 'Alt+A', id: 1, state: 'Released' });
    expect(got).toEqual(['Pressed']);
  });

  it('skips empty texts of a list', async () => {
    const { service, held } = fakeShortcuts();
    await syncShortcuts(service, undefined, ['Command+Shift+1', '', 'Command+Shift+2'], () => {});
    expect([...held.keys()]).toEqual(['Command+Shift+1', 'Command+Shift+2']);
  });

  it('stops at a refused shortcut and keeps the remembered value', async () => {
    const { service, held } = fakeShortcuts(['Alt+2']);
    await expect(syncShortcuts(service, undefined, ['Alt+1', 'Alt+2', 'Alt+3'], () => {})).rejects.toMatch(/Alt\+2/);
    expect([...held.keys()]).toEqual(['Alt+1']);
  });
});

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

  it('lets extra modifiers through when exact matching is off', () => {
    expect(matchKeyBinding(press('KeyD', { ctrlKey: true, shiftKey: true }), 'ctrl.d', false, false)).toBe('ctrl.d');
  });
});

describe('watching a store key', () => {
  const turn = () => new Promise((r) => setTimeout(r, 0));

  it('calls back at once, then only when the value really changes', async () => {
    const store = proxy({ language: 'he-IL' as string, other: 0 });
    const seen: string[] = [];
    const stop = watchStoreKey(store, 'language', (v) => seen.push(v));
    store.language = 'he-IL';
    await turn();
    store.other = 1;
    await turn();
    store.language = 'en-US';
    store.language = 'he-IL'; // and back within one turn
    await turn();
    store.language = 'en-US';
    await turn();
    stop();
    store.language = 'zh-CN';
    await turn();
    expect(seen).toEqual(['he-IL', 'en-US']);
  });
});
