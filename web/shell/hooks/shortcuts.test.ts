import { describe, expect, it } from 'vitest';
import type { ShortcutEvent } from '../../platform/globalShortcut';
import { syncShortcuts, type ShortcutService } from './shortcuts';

function fakeShortcuts(refuse: string[] = []) {
  const held = new Map<string, (e: ShortcutEvent) => void>();
  const calls: string[] = [];
  const service: ShortcutService = {
    isRegistered: async (s) => held.has(s),
    heldHere: (s) => held.has(s),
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

  // The shell as it is: one grab per combination, held by every window that
  // registered it; the first of them hears the presses.
  function fakeShell() {
    const holders = new Map<string, string[]>();
    const windowOf = (label: string): ShortcutService & { mine: Set<string> } => {
      const mine = new Set<string>();
      return {
        mine,
        isRegistered: async (s) => (holders.get(s)?.length ?? 0) > 0,
        heldHere: (s) => mine.has(s),
        register: async (s) => {
          holders.set(s, [...(holders.get(s) ?? []), label]);
          mine.add(s);
        },
        unregister: async (s) => {
          const left = (holders.get(s) ?? []).filter((w) => w !== label);
          if (left.length) holders.set(s, left);
          else holders.delete(s);
          mine.delete(s);
        },
      };
    };
    const hears = (s: string) => holders.get(s)?.[0];
    return { windowOf, hears };
  }

  it('gives up a combination only for its own row: another row naming it keeps it working', async () => {
    const shell = fakeShell();
    const panel = shell.windowOf('main');
    const studio = shell.windowOf('preference');
    await syncShortcuts(panel, 'Alt+V', 'Alt+V', () => {});
    let studioValue = await syncShortcuts(studio, 'Alt+X', 'Alt+X', () => {});
    // The studio's row records the panel's combination: the panel keeps it, the studio holds it too.
    studioValue = await syncShortcuts(studio, studioValue, 'Alt+V', () => {});
    expect(shell.hears('Alt+V')).toBe('main');
    expect(studio.heldHere('Alt+V')).toBe(true);
    expect(await studio.isRegistered('Alt+X')).toBe(false);
    // And back: the panel's row still holds Alt+V.
    studioValue = await syncShortcuts(studio, studioValue, 'Alt+X', () => {});
    expect(shell.hears('Alt+V')).toBe('main');
    expect(shell.hears('Alt+X')).toBe('preference');
    // The panel gives Alt+V up while the studio's row names it: the studio's then.
    studioValue = await syncShortcuts(studio, studioValue, 'Alt+V', () => {});
    await syncShortcuts(panel, 'Alt+V', 'Alt+B', () => {});
    expect(shell.hears('Alt+V')).toBe('preference');
  });
});
