// The scrolling column of entry cards, its active mark and its keys.
import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties, type RefObject } from 'react';
import { App as KitApp, FloatButton, Modal } from 'antd';
import { useTranslation } from 'react-i18next';
import { useVirtualizer } from '@tanstack/react-virtual';
import { subscribe, useSnapshot } from 'valtio';
import { APP_EVENTS } from '../shell/common/constants';
import { matchKeyBinding } from '../shell/hooks/keyBinding';
import { useAppEvent, useWindowFocus } from '../shell/hooks/events';
import { isMacOS } from '../shell/common/values';
import { onDragRegionMouseDown } from '../shell/components/dragRegion';
import { ScrollArea } from '../shell/components/ScrollArea';
import { imageFilePath } from './historyImages';
import { CARD_TEXT_LIMIT, cardTextChars } from './format';
import { CARD_TEXT_LINES } from './renderers';
import type { HistoryEntry } from './rowCheck';
import { HistoryItem } from './HistoryItem';
import { runKeyEvent, type DeleteModal } from './keyActions';
import { NoteModal, type NoteModalHandle } from './NoteModal';
import { usePanel } from './panelState';
import { CardContext, cachedTexts, type CardContextValue } from './cardContext';
import { useDirection } from '../shell/theme/direction';
import { clipboardStore } from './clipboardStore';
import { assignCardKeys, type KeyedRow } from './cardKeys';

export const ROW_HEIGHT = 120;
export const ROW_GAP = 12;

// In the 26 px a card leaves between the list's edge and its text (12 px
// margin, 14 px padding), so that it covers no card's text in either
// direction: the kit's own size (40 px) reached into it.
const BACK_TOP_PLACE: CSSProperties = { insetBlockStart: 'auto', insetBlockEnd: 14, insetInlineEnd: 1, width: 24, minWidth: 24, height: 24, minHeight: 24 };

/** Top and bottom of the visible area after the least scroll that shows a row. */
export function scrollToShow(rowTop: number, rowHeight: number, viewTop: number, viewHeight: number): number | null {
  const rowBottom = rowTop + rowHeight;
  if (rowBottom >= viewTop + viewHeight) return rowBottom - viewHeight;
  if (rowTop <= viewTop) return rowTop;
  return null;
}

const KEY_EVENTS: Record<string, string | null> = {
  space: APP_EVENTS.CLIPBOARD_ITEM_PREVIEW,
  enter: APP_EVENTS.CLIPBOARD_ITEM_PASTE,
  backspace: APP_EVENTS.CLIPBOARD_ITEM_DELETE,
  delete: APP_EVENTS.CLIPBOARD_ITEM_DELETE,
  uparrow: APP_EVENTS.CLIPBOARD_ITEM_SELECT_PREV,
  downarrow: APP_EVENTS.CLIPBOARD_ITEM_SELECT_NEXT,
  'meta.d': APP_EVENTS.CLIPBOARD_ITEM_FAVORITE,
  'ctrl.d': APP_EVENTS.CLIPBOARD_ITEM_FAVORITE,
  home: null,
};

/** A card's view of an image entry names its file by full path; anything else as stored. */
// Kept per snapshot entry, so a card's memoised parts see the same object
// while its entry is unchanged.
const shownImages = new WeakMap<HistoryEntry, HistoryEntry>();
function shown(entry: HistoryEntry): HistoryEntry {
  if (entry.type !== 'image') return entry;
  let view = shownImages.get(entry);
  if (!view) {
    view = { ...entry, value: imageFilePath(entry.value) ?? '' };
    shownImages.set(entry, view);
  }
  return view;
}

// One style object per row start, so a memoised card sees the same props.
const rowStyles = new Map<number, CSSProperties>();
function rowStyle(start: number): CSSProperties {
  let style = rowStyles.get(start);
  if (!style) {
    style = { height: ROW_HEIGHT, transform: `translateY(${start}px)` };
    rowStyles.set(start, style);
  }
  return style;
}

/** What a card lays out of a text at the list's width, followed as the list is resized. */
function useTextChars(scroller: RefObject<HTMLDivElement | null>): number {
  const [chars, setChars] = useState(CARD_TEXT_LIMIT);
  useEffect(() => {
    const el = scroller.current;
    if (!el || typeof ResizeObserver === 'undefined') return undefined;
    // One line more than a card shows, so that the clamp still ends the last in an ellipsis.
    const observer = new ResizeObserver(([entry]) => setChars(cardTextChars(entry.contentRect.width, CARD_TEXT_LINES + 1)));
    observer.observe(el);
    return () => observer.disconnect();
  }, [scroller]);
  return chars;
}

const inDialog = (el: Element) => el.closest('.ant-modal, .ant-modal-wrap, .ant-popover, .ant-dropdown') !== null;

/** Takes the focus from whatever outside a dialog holds it, so that the list's keys act. */
function releaseFocus(): void {
  const focused = document.activeElement;
  if (focused instanceof HTMLElement && focused !== document.body && !inDialog(focused)) focused.blur();
}

export function HistoryList() {
  const { state, getList } = usePanel();
  const snap = useSnapshot(state);
  const scroller = useRef<HTMLDivElement>(null);
  const note = useRef<NoteModalHandle>(null);
  const [modal, holder] = Modal.useModal();
  const { t, i18n } = useTranslation();
  const { message } = KitApp.useApp();
  const { direction } = useDirection();
  const buttons = useSnapshot(clipboardStore).content.operationButtons;
  const textChars = useTextChars(scroller);
  const cards = useMemo<CardContextValue>(
    () => ({ t, text: cachedTexts(t), language: i18n.language, message, direction, buttons, textChars }),
    [t, i18n.language, message, direction, buttons, textChars],
  );

  const virtual = useVirtualizer({
    count: snap.list.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_HEIGHT,
    gap: ROW_GAP,
    // The rows in view and one beyond each end, so a scroll by a row shows
    // a card already made.
    overscan: 1,
    getItemKey: (i) => state.list[i]?.id ?? i,
  });

  // Where the list is scrolled to, followed from its scroll events and set
  // with every scroll of ours: bringing the active card into view then reads
  // no layout, which in a keystroke's commit laid out its new cards before
  // their frame did so anyway.
  const viewTop = useRef(0);
  const scrollTo = (top: number) => {
    viewTop.current = top;
    if (scroller.current) scroller.current.scrollTop = top;
  };
  const toTop = () => scrollTo(0);
  useEffect(() => {
    const el = scroller.current;
    if (!el) return undefined;
    const onScroll = () => {
      viewTop.current = el.scrollTop;
    };
    onScroll();
    el.addEventListener('scroll', onScroll, { passive: true });
    return () => el.removeEventListener('scroll', onScroll);
  }, []);
  const backToTop = () => {
    toTop();
    state.activeId = state.list[0]?.id;
  };

  // Reload on every filter change, at the change itself: an effect of a
  // render would wait for a paint, and render the old cards once more first;
  // the query then runs while the search field renders its new text.
  useEffect(() => {
    let seen: unknown[] | null = null;
    const reload = () => {
      const filters = [state.search, state.group, state.favorite];
      if (seen && filters.every((v, i) => Object.is(v, seen?.[i]))) return;
      seen = filters;
      // The query leaves first: the scroll lays the page out.
      void getList?.({ activateFirst: true });
      toTop();
    };
    reload();
    return subscribe(state, reload, true);
  }, [state, getList]);

  // Keep an active entry while there are entries.
  const mounted = useRef(false);
  useEffect(() => {
    if (!mounted.current) {
      mounted.current = true;
      return;
    }
    if (state.list.length === 0) state.activeId = undefined;
    if (state.activeId === undefined) state.activeId = state.list[0]?.id;
  }, [snap.list.length, state]);

  // The active card into view, with the least scroll.
  useEffect(() => {
    const index = state.list.findIndex((e) => e.id === snap.activeId);
    const el = scroller.current;
    if (index < 0 || !el) return;
    const height = virtual.scrollRect?.height ?? el.clientHeight;
    const top = scrollToShow(index * (ROW_HEIGHT + ROW_GAP), ROW_HEIGHT, viewTop.current, height);
    if (top !== null && top !== viewTop.current) scrollTo(top);
  }, [snap.activeId, state]);

  useAppEvent(APP_EVENTS.ACTIVATE_BACK_TOP, () => backToTop());

  // Stable, so that cards whose entry and place stay the same are not rendered again.
  const latestModal = useRef(modal);
  latestModal.current = modal;
  const deleteModal = useCallback<DeleteModal>(
    ({ content, centered }) =>
      new Promise((resolve) => {
        void latestModal.current.confirm({ content, centered, onOk: () => resolve(true), onCancel: () => resolve(false) });
      }),
    [],
  );

  // The keys belong to the list only while no field or button has the focus.
  const latestBackToTop = useRef(backToTop);
  latestBackToTop.current = backToTop;
  const latestT = useRef(t);
  latestT.current = t;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const focused = document.activeElement;
      if (focused && focused !== document.body && focused !== document.documentElement) return;
      // Cmd+D on macOS is asked for beside Ctrl+D elsewhere; on Linux only Ctrl+D acts.
      const matched = matchKeyBinding(e, Object.keys(KEY_EVENTS), isMacOS());
      if (matched === null) return;
      e.preventDefault();
      state.eventBusId = state.activeId;
      const name = KEY_EVENTS[matched];
      if (name === null) latestBackToTop.current();
      else if (!state.$eventBus?.emit(name)) actWithoutCard(name);
    };
    // The active entry's card is not mounted (scrolled out of view): the key
    // acts on the entry all the same.
    const actWithoutCard = (name: string) => {
      const index = state.list.findIndex((entry) => entry.id === state.eventBusId);
      if (index < 0) return;
      const question = { confirm: deleteModal, text: latestT.current('clipboard.hints.delete_modal_content') };
      runKeyEvent(name, state, shown(state.list[index]), index, question);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [state, deleteModal]);

  // A header control keeps the focus it took with a click, and with it the
  // list's keys (Enter would toggle the heart again): given back after the
  // click, and whenever the panel is shown.
  useEffect(() => {
    const giveBack = (e: MouseEvent) => {
      const control = e.target instanceof Element ? e.target.closest('button, [role="button"], .ant-input-clear-icon') : null;
      if (!control || inDialog(control)) return;
      // The search field's clear button hands the focus to the field after its click.
      setTimeout(releaseFocus, 0);
      releaseFocus();
    };
    window.addEventListener('click', giveBack);
    return () => window.removeEventListener('click', giveBack);
  }, []);
  useWindowFocus({ onFocus: releaseFocus });

  const openNoteModel = useCallback(() => note.current?.open(), []);

  // Made once: the list renders again for every load, these never need to.
  const extras = useMemo(
    () => (
      <>
        {/* In the list's lower corner, off the header strip and the cards' text, in the primary colour for contrast. */}
        <FloatButton.BackTop
          type="primary"
          target={() => scroller.current ?? window}
          visibilityHeight={400}
          duration={0}
          onClick={() => latestBackToTop.current()}
          style={BACK_TOP_PLACE}
          data-testid="back-top"
        />
        <NoteModal ref={note} />
      </>
    ),
    [],
  );

  // Cards are keyed by place as well as by entry: see assignCardKeys.
  const shownRows = useRef<KeyedRow[]>([]);
  const lastKey = useRef(0);
  const rows = virtual.getVirtualItems().flatMap((row) => {
    const entry = snap.list[row.index] as HistoryEntry | undefined;
    return entry ? [{ index: row.index, id: entry.id, start: row.start, entry }] : [];
  });
  const keys = assignCardKeys(shownRows.current, rows, () => ++lastKey.current);
  shownRows.current = keys;
  return (
    <>
      <CardContext.Provider value={cards}>
        <ScrollArea ref={scroller} offset={3} className="flex-1 min-h-0" data-testid="history-list">
          <div
            data-drag-region
            onMouseDown={onDragRegionMouseDown}
            className="relative w-full"
            style={{ height: snap.list.length ? virtual.getTotalSize() : 0 }}
          >
            {rows.map((row, i) => (
              <HistoryItem
                key={keys[i].key}
                index={row.index}
                data={shown(row.entry)}
                deleteModal={deleteModal}
                openNoteModel={openNoteModel}
                className="absolute left-0 top-0 w-full"
                style={rowStyle(row.start)}
              />
            ))}
          </div>
        </ScrollArea>
      </CardContext.Provider>
      {extras}
      {holder}
    </>
  );
}
