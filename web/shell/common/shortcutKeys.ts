// The keys a shortcut may use, the stored text form ("Alt+V"), the in-window
// key-binding form ("alt.v") and the codes it stands for, and the recorder's
// rules. No DOM here.

export interface ShortcutKey {
  /** The keyboard event's key name for modifiers ("Meta" as "Command"), its physical code otherwise. */
  key: string;
  /** The name in a stored shortcut, as the global-shortcut module reads it. */
  shortcut: string;
  webShortcut: string;
  symbol: string;
  macosSymbol: string;
}

export type ShortcutString = string;

export const MODIFIER_KEYS: readonly ShortcutKey[] = [
  { key: 'Shift', shortcut: 'Shift', webShortcut: 'shift', symbol: 'Shift', macosSymbol: '⇧' },
  { key: 'Control', shortcut: 'Control', webShortcut: 'ctrl', symbol: 'Ctrl', macosSymbol: '⌃' },
  { key: 'Alt', shortcut: 'Alt', webShortcut: 'alt', symbol: 'Alt', macosSymbol: '⌥' },
  { key: 'Command', shortcut: 'Command', webShortcut: 'meta', symbol: 'Win', macosSymbol: '⌘' },
];

const MAIN_KEY_CODES = [
  'Escape', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12',
  'Backquote', 'Digit1', 'Digit2', 'Digit3', 'Digit4', 'Digit5', 'Digit6', 'Digit7', 'Digit8', 'Digit9', 'Digit0',
  'Minus', 'Equal', 'Backspace',
  'Tab', 'KeyQ', 'KeyW', 'KeyE', 'KeyR', 'KeyT', 'KeyY', 'KeyU', 'KeyI', 'KeyO', 'KeyP', 'BracketLeft', 'BracketRight', 'Backslash',
  'KeyA', 'KeyS', 'KeyD', 'KeyF', 'KeyG', 'KeyH', 'KeyJ', 'KeyK', 'KeyL', 'Semicolon', 'Quote', 'Enter',
  'KeyZ', 'KeyX', 'KeyC', 'KeyV', 'KeyB', 'KeyN', 'KeyM', 'Comma', 'Period', 'Slash',
  'Space', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
] as const;

// Keys whose names do not follow the plain rule: [shortcut, webShortcut, symbol].
const SPECIAL: Readonly<Record<string, readonly [string, string, string]>> = {
  Escape: ['Escape', 'esc', '⎋'],
  Backquote: ['Backquote', 'graveaccent', '`'],
  Minus: ['-', 'dash', '-'],
  Equal: ['=', 'equalsign', '='],
  Backspace: ['Backspace', 'backspace', '⌫'],
  Tab: ['Tab', 'tab', '⇥'],
  BracketLeft: ['BracketLeft', 'openbracket', '['],
  BracketRight: ['BracketRight', 'closebracket', ']'],
  Backslash: ['Backslash', 'backslash', '\\'],
  Semicolon: ['Semicolon', 'semicolon', ';'],
  Quote: ['Quote', 'singlequote', "'"],
  Enter: ['Enter', 'enter', '\u21A9\uFE0E'],
  Comma: ['Comma', 'comma', ','],
  Period: ['Period', 'period', '.'],
  Slash: ['Slash', 'forwardslash', '/'],
  Space: ['Space', 'space', '␣'],
  ArrowUp: ['ArrowUp', 'uparrow', '⇡'],
  ArrowDown: ['ArrowDown', 'downarrow', '⇣'],
  ArrowLeft: ['ArrowLeft', 'leftarrow', '⇠'],
  ArrowRight: ['ArrowRight', 'rightarrow', '⇢'],
};

function mainKey(key: string): ShortcutKey {
  const special = SPECIAL[key];
  if (special) {
    const [shortcut, webShortcut, symbol] = special;
    return { key, shortcut, webShortcut, symbol, macosSymbol: symbol };
  }
  const name = /^(Digit|Key)/.test(key) ? key.slice(-1) : key;
  return { key, shortcut: name, webShortcut: name.toLowerCase(), symbol: name, macosSymbol: name };
}

export const STANDARD_KEYS: readonly ShortcutKey[] = MAIN_KEY_CODES.map(mainKey);
export const SHORTCUT_KEYS: readonly ShortcutKey[] = [...MODIFIER_KEYS, ...STANDARD_KEYS];

// The keypad's Enter and digits count as the main ones in a binding.
const keypadTwins = (code: string) => (code === 'Enter' ? ['NumpadEnter'] : code.startsWith('Digit') ? [`Numpad${code.slice(5)}`] : []);
// Editing keys a binding may name although no shortcut is recorded with them.
const BINDING_ONLY_CODES = ['Delete', 'Insert', 'Home', 'End', 'PageUp', 'PageDown'];
const BINDING_CODES = new Map<string, readonly string[]>([
  ...STANDARD_KEYS.map((k) => [k.webShortcut, [k.key, ...keypadTwins(k.key)]] as const),
  ...BINDING_ONLY_CODES.map((code) => [code.toLowerCase(), [code]] as const),
]);

/** The key codes a main key's name in a binding ("esc", "d", "7") stands for; none for a name no key has. */
export const bindingCodes = (name: string): readonly string[] => BINDING_CODES.get(name) ?? [];

const byKey = new Map(SHORTCUT_KEYS.map((k) => [k.key, k]));
const byShortcut = new Map(SHORTCUT_KEYS.map((k) => [k.shortcut, k]));
const MODIFIER_NAMES = new Set(MODIFIER_KEYS.map((k) => k.key));

export const isModifier = (k: ShortcutKey) => MODIFIER_NAMES.has(k.key);

/** "Control+Shift+V" → "ctrl.shift.v"; a part that names no key leaves an empty segment. */
export function toWebShortcut(shortcut?: ShortcutString | null): string {
  if (!shortcut) return '';
  return shortcut
    .split('+')
    .map((part) => byShortcut.get(part)?.webShortcut ?? '')
    .join('.');
}

/** The stored text as key rows; parts that name no key are dropped. */
export function parseShortcut(shortcut?: ShortcutString | null): ShortcutKey[] {
  if (!shortcut) return [];
  return shortcut.split('+').flatMap((part) => byShortcut.get(part) ?? []);
}

export const formatShortcut = (keys: readonly ShortcutKey[]): ShortcutString => keys.map((k) => k.shortcut).join('+');

/** One of F1…F12 alone, or at least one modifier with one main key. */
export function isComplete(keys: readonly ShortcutKey[]): boolean {
  if (keys.length === 1) return /^F\d{1,2}$/.test(keys[0].shortcut);
  return keys.some(isModifier) && keys.some((k) => !isModifier(k));
}

/**
 * Whether a stored value may be handed to the global-shortcut module: every
 * part a known key and the combination complete. A modifier-only value such
 * as the quick-paste prefix "Command+Shift" never is.
 */
export function isRegistrable(shortcut?: ShortcutString | null): boolean {
  if (!shortcut) return false;
  const parts = shortcut.split('+');
  const keys = parseShortcut(shortcut);
  return keys.length === parts.length && isComplete(keys);
}

/** The name the recorder gives a key event: modifiers by key name, the rest by position. */
export function keyNameOf(e: { key: string; code: string }): string {
  const key = e.key === 'Meta' ? 'Command' : e.key;
  return MODIFIER_NAMES.has(key) ? key : e.code;
}

export interface Recording {
  keys: ShortcutKey[];
  /** True when the key completed the combination: the field lets go of the focus. */
  done: boolean;
}

/** A key went down while recording. */
export function pressKey(keys: readonly ShortcutKey[], name: string): Recording {
  const row = byKey.get(name);
  const ignored =
    name === 'CapsLock' ||
    !row ||
    keys.some((k) => k.key === name) ||
    (!isModifier(row) && keys.some((k) => !isModifier(k)));
  if (ignored) return { keys: [...keys], done: false };
  const next = [...keys, row];
  return { keys: next, done: isComplete(next) };
}

/** A key went up while recording: it no longer counts. */
export function releaseKey(keys: readonly ShortcutKey[], name: string): ShortcutKey[] {
  return keys.filter((k) => k.key !== name);
}

/** The focus left the field: what it reports to its owner. */
export function finishRecording(keys: readonly ShortcutKey[], value: ShortcutString): { keys: ShortcutKey[]; value: ShortcutString } {
  const kept = isComplete(keys) ? [...keys] : parseShortcut(value);
  return { keys: kept, value: formatShortcut(kept) };
}

/** The text shown outside macOS for recorded keys: "Ctrl + Shift + V". */
export const shortcutSymbols = (keys: readonly ShortcutKey[]) => keys.map((k) => k.symbol).join(' + ');
