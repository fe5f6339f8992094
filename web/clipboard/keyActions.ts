// What the list's keys do to an entry. The entry's card runs this, and the
// list itself when the active entry has no card (scrolled out of view), so a
// key acts the same whether its card is mounted or not.
import { APP_EVENTS } from '../shell/common/constants';
import { clipboardStore } from './clipboardStore';
import { previewImage, removeEntry, selectItem, toggleFavorite } from './cardActions';
import type { HistoryEntry } from './rowCheck';
import type { PanelState } from './panelState';
import { pasteEntry } from './writeBack';

export type DeleteModal = (options: { content: string; centered?: boolean }) => Promise<boolean>;

/** What a delete needs of the list: its confirmation and the question's text. */
export interface DeleteQuestion {
  confirm: DeleteModal;
  text: string;
}

/** Removes the entry, after the user's yes while deletes are confirmed. */
export async function deleteItem(state: PanelState, data: HistoryEntry, index: number, question: DeleteQuestion): Promise<void> {
  if (clipboardStore.content.deleteConfirm) {
    const ok = await question.confirm({ content: question.text, centered: true });
    // The keys belong to the list again once the dialog is gone.
    (document.activeElement as HTMLElement | null)?.blur?.();
    if (!ok) return;
  }
  removeEntry(state, data, index);
}

/** Runs one of the list's in-window key events on the entry at `index`; false for any other name. */
export function runKeyEvent(name: string, state: PanelState, data: HistoryEntry, index: number, question: DeleteQuestion): boolean {
  switch (name) {
    case APP_EVENTS.CLIPBOARD_ITEM_PREVIEW:
      void previewImage(data);
      return true;
    case APP_EVENTS.CLIPBOARD_ITEM_PASTE:
      void pasteEntry(data);
      return true;
    case APP_EVENTS.CLIPBOARD_ITEM_DELETE:
      void deleteItem(state, data, index, question);
      return true;
    case APP_EVENTS.CLIPBOARD_ITEM_SELECT_PREV:
      selectItem(state, index, false);
      return true;
    case APP_EVENTS.CLIPBOARD_ITEM_SELECT_NEXT:
      selectItem(state, index, true);
      return true;
    case APP_EVENTS.CLIPBOARD_ITEM_FAVORITE:
      toggleFavorite(state, data);
      return true;
    default:
      return false;
  }
}
