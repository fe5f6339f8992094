// The "main" window's page: the clipboard panel.
import { useEffect, useMemo, useRef, useState } from 'react';
import { subscribe } from 'valtio';
import { useSnapshot } from 'valtio';
import { startListen } from '../platform/clipboard';
import { APP_EVENTS, WINDOW_LABELS } from '../shell/common/constants';
import { useAppEvent, useWindowFocus } from '../shell/hooks/events';
import { useGlobalShortcut } from '../shell/hooks/shortcuts';
import { useKeyBinding } from '../shell/hooks/keyBinding';
import { useWatchStoreKey } from '../shell/hooks/storeWatch';
import { logger } from '../shell/common/logger';
import { mergeStore } from '../shell/stores/storeFile';
import { clipboardStore } from './clipboardStore';
import { globalStore } from '../shell/stores/stores';
import { hideWindowOnBlur, setTaskbarIconVisible, toggleWindowVisibleClipboard } from '../shell/windows/windows';
import { DockLayout, FloatLayout } from './layouts';
import { HistoryList } from './HistoryList';
import { toWebShortcut } from '../shell/common/shortcutKeys';
import {
  PanelContext,
  copiedAt,
  createPanelState,
  firstListLoad,
  getList,
  handleNewEntry,
  holdNewCards,
  quickPasteEntry,
  quickPasteKeysFor,
  type PanelContextValue,
} from './panelState';
import { SoundPlayer, type SoundPlayerHandle } from '../shell/components/SoundPlayer';
import { onClipboardUpdate } from './watcher';
import { failureOutlook, lostCopy, noteGivenUp, noteLetGo, noteMemoryOnly, noteRestored } from './historyHealth';
import { skippingRestoredRows } from './restoredCopies';
import { pasteEntry } from './writeBack';

/** Runs `callback` on every later change of one store key; not at mount. */
export function useStoreKeyChange<S extends object, K extends keyof S>(store: S, key: K, callback: (value: S[K]) => void) {
  const latest = useRef(callback);
  latest.current = callback;
  useEffect(() => {
    let seen = store[key];
    return subscribe(store, () => {
      if (Object.is(store[key], seen)) return;
      seen = store[key];
      latest.current(seen);
    });
  }, [store, key]);
}

export function Panel() {
  const state = useMemo(() => createPanelState(), []);
  const sound = useRef<SoundPlayerHandle>(null);
  const [, rerender] = useState(0);
  const shortcuts = useSnapshot(globalStore).shortcut;
  const { style } = useSnapshot(clipboardStore).window;
  const { quickPasteKeys } = useSnapshot(state);

  const context = useMemo<PanelContextValue>(
    () => ({
      state,
      getList: (options) => getList(state, options),
      setView: (view) => {
        logger.debug('Panel: handleViewChange called', { view });
        state.view = view;
      },
    }),
    [state],
  );

  useEffect(() => {
    void startListen();
    void onClipboardUpdate(
      skippingRestoredRows((entry, change) => {
        // Once a change: a write tried again does not take it in again.
        if (clipboardStore.audio.copy) sound.current?.play();
        return handleNewEntry(state, entry, copiedAt(change));
      }),
      {
        ready: firstListLoad(state),
        outlook: failureOutlook,
        onGiveUp: (change, error, stage, entry) => noteGivenUp(change.seq, error, stage, entry && lostCopy(entry, copiedAt(change))),
        onDropped: noteLetGo,
        onRestored: noteRestored,
        onMemoryOnly: noteMemoryOnly,
        holdCards: () => holdNewCards(state),
      },
    );
  }, [state]);

  useAppEvent(APP_EVENTS.STORE_CHANGED, (m) => {
    const from = globalStore.appearance.language;
    mergeStore(globalStore, m.payload?.globalStore);
    mergeStore(clipboardStore, m.payload?.clipboardStore);
    const to = globalStore.appearance.language;
    if (from !== to) {
      logger.debug('Panel: Language changed, forcing re-render', { from, to });
      rerender((n) => n + 1);
    }
  });

  useAppEvent(APP_EVENTS.WINDOW_VIEW_CHANGE, (m) => {
    const { windowLabel, view } = m.payload ?? {};
    if (windowLabel === WINDOW_LABELS.MAIN && (view === 'agent' || view === 'clipboard')) context.setView?.(view);
  });

  useGlobalShortcut((event) => {
    void toggleWindowVisibleClipboard();
  }, [shortcuts.clipboard]);

  const logged = useRef<string | undefined>(undefined);
  useEffect(() => {
    const key = shortcuts.clipboard;
    if (key && key !== logged.current) {
      logged.current = key;
      logger.info('Shortcut.clipboard process: Registering shortcut', { shortcutKey: key });
    }
  }, [shortcuts.clipboard]);

  const updateQuickPasteKeys = () => {
    const { enable, value } = globalStore.shortcut.quickPaste;
    state.quickPasteKeys = quickPasteKeysFor(enable, value);
  };
  useWatchStoreKey(globalStore.shortcut.quickPaste, 'enable', updateQuickPasteKeys);
  useStoreKeyChange(globalStore.shortcut.quickPaste, 'value', updateQuickPasteKeys);
  useGlobalShortcut(
    (event) => {
      if (!globalStore.shortcut.quickPaste.enable) return;
      const entry = quickPasteEntry(state.list, event.shortcut);
      if (entry) void pasteEntry(entry);
    },
    [quickPasteKeys as string[]],
  );

  const plainKey = toWebShortcut(shortcuts.pastePlain);
  useKeyBinding(
    plainKey ? [plainKey] : [],
    () => {
      const entry = state.list.find((e) => e.id === state.activeId);
      if (entry) void pasteEntry(entry, true);
    },
    { exactMatch: false },
  );

  useWatchStoreKey(globalStore.app, 'showTaskbarIcon', (show) => setTaskbarIconVisible(show));
  useWindowFocus({ onBlur: () => void hideWindowOnBlur() });

  return (
    <PanelContext.Provider value={context}>
      <div data-route="main">
        <SoundPlayer ref={sound} hiddenIcon />
        {style === 'float' ? (
          <FloatLayout />
        ) : (
          <DockLayout>
            <HistoryList />
          </DockLayout>
        )}
      </div>
    </PanelContext.Provider>
  );
}
