// The operation buttons of a clipboard entry and the editor's list moves.
// The panel draws the stored list; the clipboard settings page edits it.

import type { OperationKey } from './clipboardStore';

export type OperationButtonKey = OperationKey;

export interface OperationButton {
  key: OperationButtonKey;
  /** Translation key of the button's name. */
  title: string;
  icon: string;
  /** The star's icon while the entry is a favourite. */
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

/** The stored keys as buttons, in stored order; unknown keys are skipped. */
export function buttonsOf(stored: readonly string[]): OperationButton[] {
  return stored.flatMap((k) => OPERATION_BUTTONS.find((b) => b.key === k) ?? []);
}

/** The buttons not shown, in table order. */
export function unusedButtons(stored: readonly string[]): OperationButton[] {
  return OPERATION_BUTTONS.filter((b) => !stored.includes(b.key));
}

/** Moved to the shown list: the moved ones, in the order ticked, before the ones already there. */
export function moveToShown(stored: readonly string[], moved: readonly string[]): string[] {
  return [...moved, ...stored.filter((k) => !moved.includes(k))];
}

export function moveToUnused(stored: readonly string[], moved: readonly string[]): string[] {
  return stored.filter((k) => !moved.includes(k));
}

/**
 * A drag within the shown list, in place. `from` is the dragged row, `to`
 * the row it is dropped on, `dropPosition` to-1 (before), to (onto) or
 * to+1 (after), as the tree control reports it.
 */
export function dragButton(list: string[], from: number, to: number, dropPosition: number): void {
  const at = to + (from > to && dropPosition > 0 ? 1 : 0);
  const [moved] = list.splice(from, 1);
  list.splice(at, 0, moved);
}
