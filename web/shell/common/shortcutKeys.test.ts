import { describe, expect, it } from 'vitest';
import {
  SHORTCUT_KEYS,
  STANDARD_KEYS,
  finishRecording,
  formatShortcut,
  isRegistrable,
  keyNameOf,
  parseShortcut,
  pressKey,
  releaseKey,
  shortcutSymbols,
  toWebShortcut,
  type ShortcutKey,
} from './shortcutKeys';

// A key event as the field sees it: key name and physical code.
const ev = (key: string, code = key) => ({ key, code });
const KEYS: Record<string, { key: string; code: string }> = {
  Alt: ev('Alt', 'AltLeft'),
  AltGr: ev('Alt', 'AltRight'),
  Shift: ev('Shift', 'ShiftLeft'),
  Control: ev('Control', 'ControlRight'),
  Meta: ev('Meta', 'MetaLeft'),
  CapsLock: ev('CapsLock', 'CapsLock'),
  V: ev('v', 'KeyV'),
  AltV: ev('√', 'KeyV'),
  B: ev('b', 'KeyB'),
  F5: ev('F5', 'F5'),
  F13: ev('F13', 'F13'),
  Escape: ev('Escape', 'Escape'),
  Excl: ev('!', 'Digit1'),
  FrenchA: ev('a', 'KeyQ'),
  Numpad1: ev('1', 'Numpad1'),
};

type Action = `+${string}` | `-${string}` | 'blur';

/** Plays presses (+K), releases (-K) and a blur; answers what the field reports and shows. */
function record(value: string, actions: Action[]) {
  let keys: ShortcutKey[] = [];
  const reported: string[] = [];
  let focused = true;
  const blur = () => {
    if (!focused) return;
    focused = false;
    const end = finishRecording(keys, value);
    keys = end.keys;
    reported.push(end.value);
  };
  for (const a of actions) {
    if (a === 'blur') blur();
    else if (!focused) continue;
    else if (a.startsWith('+')) {
      const r = pressKey(keys, keyNameOf(KEYS[a.slice(1)]));
      keys = r.keys;
      if (r.done) blur();
    } else keys = releaseKey(keys, keyNameOf(KEYS[a.slice(1)]));
  }
  return { reported, shown: shortcutSymbols(keys) };
}

describe('recording a shortcut', () => {
  it.each<[string, string, Action[], string[], string]>([
    ['Alt then V ends as V goes down', 'Alt+X', ['+Alt', '+V'], ['Alt+V'], 'Alt + V'],
    ['the typed character does not matter', 'Alt+X', ['+Alt', '+AltV'], ['Alt+V'], 'Alt + V'],
    ['F5 alone is complete', 'Alt+X', ['+F5'], ['F5'], 'F5'],
    ['keys keep the order they went down', 'Alt+X', ['+V', '+Alt'], ['V+Alt'], 'V + Alt'],
    ['Shift, Control, V', '', ['+Shift', '+Control', '+V'], ['Shift+Control+V'], 'Shift + Ctrl + V'],
    ['Control, Shift, V', '', ['+Control', '+Shift', '+V'], ['Control+Shift+V'], 'Ctrl + Shift + V'],
    ['V alone then blur keeps the old value', 'Alt+X', ['+V', '-V', 'blur'], ['Alt+X'], 'Alt + X'],
    ['a held modifier then blur keeps the old value', 'Alt+X', ['+Control', 'blur'], ['Alt+X'], 'Alt + X'],
    ['abandoning an empty value reports the empty text', '', ['+Shift', 'blur'], [''], ''],
    ['Meta is recorded as Command and shown as Win', '', ['+Meta', '+Excl'], ['Command+1'], 'Win + 1'],
    ['Shift with 1 is Shift+1', '', ['+Shift', '+Excl'], ['Shift+1'], 'Shift + 1'],
    ['Escape is an ordinary key', '', ['+Alt', '+Escape'], ['Alt+Escape'], 'Alt + ⎋'],
    ['left and right modifiers are the same key', '', ['+Alt', '+AltGr', '+V'], ['Alt+V'], 'Alt + V'],
    ['a second main key is ignored while one is held', 'Alt+X', ['+V', '+B', '+Alt'], ['V+Alt'], 'V + Alt'],
    ['CapsLock is ignored', '', ['+CapsLock', '+Alt', '+V'], ['Alt+V'], 'Alt + V'],
    ['keys outside the table are ignored', 'Alt+X', ['+Alt', '+Numpad1', '+F13', 'blur'], ['Alt+X'], 'Alt + X'],
    ['a key counts only while held', '', ['+Alt', '-Alt', '+V', '+Control'], ['V+Control'], 'V + Ctrl'],
    ['keys go by position: the French A key is Q', '', ['+Alt', '+FrenchA'], ['Alt+Q'], 'Alt + Q'],
  ])('%s', (_name, value, actions, reported, shown) => {
    expect(record(value, actions)).toEqual({ reported, shown });
  });
});

describe('toWebShortcut', () => {
  it.each([
    ['Control+Shift+V', 'ctrl.shift.v'],
    ['Alt+F5', 'alt.f5'],
    ['Command+Escape', 'meta.esc'],
    ['Alt+-', 'alt.dash'],
    ['Shift+Backquote', 'shift.graveaccent'],
    ['Alt+Foo', 'alt.'],
    ['', ''],
    [undefined, ''],
  ])('%j → %j', (stored, web) => {
    expect(toWebShortcut(stored)).toBe(web);
  });
});

describe('the key table', () => {
  it('holds 68 main keys and 72 in all, each name once', () => {
    expect(STANDARD_KEYS).toHaveLength(68);
    expect(new Set(SHORTCUT_KEYS.map((k) => k.key)).size).toBe(72);
    expect(new Set(SHORTCUT_KEYS.map((k) => k.shortcut)).size).toBe(72);
  });

  it.each([
    ['KeyA', 'A', 'a', 'A'],
    ['Digit0', '0', '0', '0'],
    ['F12', 'F12', 'f12', 'F12'],
    ['Minus', '-', 'dash', '-'],
    ['Enter', 'Enter', 'enter', '\u21A9\uFE0E'],
    ['Backslash', 'Backslash', 'backslash', '\\'],
  ])('%s is %j, %j, %j', (key, shortcut, webShortcut, symbol) => {
    expect(SHORTCUT_KEYS.find((k) => k.key === key)).toEqual({ key, shortcut, webShortcut, symbol, macosSymbol: symbol });
  });

  it('reads a stored value back in its order', () => {
    expect(formatShortcut(parseShortcut('Shift+Control+V'))).toBe('Shift+Control+V');
  });
});

describe('what may be registered', () => {
  it.each([
    ['Alt+X', true],
    ['F5', true],
    ['V+Alt', true],
    ['Command+Shift', false],
    ['Alt', false],
    ['V', false],
    ['Alt+Foo', false],
    ['', false],
  ])('%j: %j', (value, expected) => {
    expect(isRegistrable(value)).toBe(expected);
  });
});
