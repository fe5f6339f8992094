import { describe, expect, it } from 'vitest';
import type { ShortcutEvent } from '../../platform/globalShortcut';
import { syncShortcuts, type ShortcutService } from './shortcuts';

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
