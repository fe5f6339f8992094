// The entry operation buttons and the shortcut-to-key-name rule the panel
// needs from the studio's settings pages.
import type { OperationKey } from '../shell/stores/stores';

export interface OperationButton {
  key: OperationKey;
  title: string;
  icon: string;
  activeIcon?: string;
}

const TITLE = 'preference.clipboard.content_settings.label.operation_button_option';

export const OPERATION_BUTTONS: readonly OperationButton[] = [
  { key: 'copy', title: `${TITLE}.copy`, icon: 'i-lucide:copy' },
  { key: 'pastePlain', title: `${TITLE}.paste_plain`, icon: 'i-lucide:clipboard-paste' },
  { key: 'note', title: `${TITLE}.notes`, icon: 'i-lucide:clipboard-pen-line' },
  { key: 'star', title: `${TITLE}.favorite`, icon: 'i-iconamoon:star', activeIcon: 'i-iconamoon:star-fill' },
  { key: 'delete', title: `${TITLE}.delete`, icon: 'i-lucide:trash' },
];

const KEY_NAMES: Record<string, string> = {
  Shift: 'shift',
  Control: 'ctrl',
  Alt: 'alt',
  Command: 'meta',
  Escape: 'esc',
  Backquote: 'graveaccent',
  '-': 'dash',
  '=': 'equalsign',
  BracketLeft: 'openbracket',
  BracketRight: 'closebracket',
  Quote: 'singlequote',
  Slash: 'forwardslash',
  ArrowUp: 'uparrow',
  ArrowDown: 'downarrow',
  ArrowLeft: 'leftarrow',
  ArrowRight: 'rightarrow',
};
const OTHER_KEYS = new Set([
  ...Array.from({ length: 12 }, (_, i) => `F${i + 1}`),
  'Backspace', 'Tab', 'Backslash', 'Semicolon', 'Enter', 'Comma', 'Period', 'Space',
]);

function keyName(part: string): string {
  if (KEY_NAMES[part]) return KEY_NAMES[part];
  if (/^[A-Z0-9]$/.test(part)) return part.toLowerCase();
  if (OTHER_KEYS.has(part)) return part.toLowerCase();
  return '';
}

/** "Control+Shift+V" → "ctrl.shift.v", the form of the in-window key binding. */
export function toWebShortcut(shortcut?: string | null): string {
  if (!shortcut) return '';
  return shortcut.split('+').map(keyName).join('.');
}
