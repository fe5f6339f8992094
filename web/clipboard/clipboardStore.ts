// The clipboard's settings, one copy per window, kept in the settings file
// beside the shell's stores. Its window slice also decides how the shell
// places every window it shows.
import { proxy } from 'valtio';
import { registerStore } from '../shell/stores/storeFile';
import { registerPlacement } from '../shell/windows/windows';

/** The entry buttons a card can show, in the order the user chose. */
export type OperationKey = 'copy' | 'pastePlain' | 'note' | 'star' | 'delete';

export interface ClipboardStore {
  window: { style: 'float' | 'dock'; position: 'remember' | 'follow' | 'center'; backTop: boolean; showAll: boolean };
  audio: { copy: boolean };
  search: { position: 'top' | 'bottom'; defaultFocus: boolean; autoClear: boolean };
  content: {
    autoPaste: 'single' | 'double';
    ocr: boolean;
    copyPlain: boolean;
    pastePlain: boolean;
    operationButtons: OperationKey[];
    autoFavorite: boolean;
    deleteConfirm: boolean;
    autoSort: boolean;
  };
  history: { duration: number; unit: number; maxCount: number };
}

export function defaultClipboardStore(): ClipboardStore {
  return {
    window: { style: 'float', position: 'follow', backTop: true, showAll: true },
    audio: { copy: false },
    search: { position: 'top', defaultFocus: false, autoClear: true },
    content: {
      autoPaste: 'single',
      ocr: true,
      copyPlain: false,
      pastePlain: false,
      operationButtons: ['copy'],
      autoFavorite: false,
      deleteConfirm: true,
      autoSort: false,
    },
    history: { duration: 1, unit: 1, maxCount: 10 },
  };
}

// Files written while the agent's capture lived in this store still hold it:
// read with the rest, of the kind it had, and never taken in.
// The shape is written out: it is what those files hold, whatever the live
// capture (emptyCapture) becomes.
const RETIRED = {
  agent: { contextCaptured: false, capturedContent: null, showNoSelectionDialog: false, captureInProgress: false },
};

export const clipboardStore = proxy<ClipboardStore>(defaultClipboardStore());
registerStore('clipboardStore', clipboardStore, defaultClipboardStore, { before: 'betaStore', retired: RETIRED });
registerPlacement(() => clipboardStore.window);
