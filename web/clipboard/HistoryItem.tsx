// One card of the history list: its header, its body, and every action on
// its entry.
import { memo, useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore, type ComponentType, type CSSProperties, type DragEvent, type MouseEvent } from 'react';
import { subscribeKey } from 'valtio/utils';
import { Menu } from '../platform/menu';
import { Icon } from '../shell/components/Icon';
import { hideWindow } from '../shell/windows/windows';
import { clipboardStore } from './clipboardStore';
import {
  contextMenuItems,
  downloadImage,
  dragOut,
  exportAsFile,
  openInBrowser,
  previewImage,
  sendEmail,
  showInFolder,
  toggleFavorite,
  type SavedFile,
} from './cardActions';
import type { HistoryEntry } from './rowCheck';
import type { EntryType } from './entry';
import { usePanel, type PanelState } from './panelState';
import { useCardContext } from './cardContext';
import { CARD_TEXT_CLAMP, FilesView, HtmlView, ImageView, ItemHeader, RtfView, TextView } from './renderers';
import { CardBoundary, UnreadableContent } from './UnreadableCard';
import { pasteEntry, writeClipboard } from './writeBack';
import { deleteItem, runKeyEvent, type DeleteModal } from './keyActions';

export type { DeleteModal } from './keyActions';

export interface HistoryItemProps {
  index: number;
  data: HistoryEntry;
  className?: string;
  style?: CSSProperties;
  deleteModal: DeleteModal;
  openNoteModel: () => void;
}

// The card body of each kind of entry.
const BODIES: Record<EntryType, ComponentType<HistoryEntry>> = {
  text: TextView,
  rtf: RtfView,
  html: HtmlView,
  image: ImageView,
  files: FilesView,
};

function Body({ data }: { data: HistoryEntry }) {
  const View = BODIES[data.type];
  return <View {...data} />;
}

/** Whether `id` is the active entry; a card renders again only when that flips. */
function useIsActive(state: PanelState, id: string): boolean {
  const listen = useCallback((changed: () => void) => subscribeKey(state, 'activeId', changed), [state]);
  return useSyncExternalStore(listen, () => state.activeId === id);
}

export const HistoryItem = memo(function HistoryItem({ index, data, className, style, deleteModal, openNoteModel }: HistoryItemProps) {
  const { t, message, direction } = useCardContext();
  const { state } = usePanel();
  const { $eventBus } = state;
  const active = useIsActive(state, data.id);
  // Most cards of a search are never pointed at: their buttons' tooltips
  // come with the first pointer over the card's row, for the entry it shows.
  const [pointedId, setPointedId] = useState<string | undefined>();
  const pointed = pointedId === data.id;

  // A saved file is announced; a failure before the file exists too. A
  // failure after it (showing it in the file manager) goes to the log.
  const saveFile = (job: (saved: SavedFile) => Promise<void>) => {
    let written = false;
    void job((path) => {
      written = true;
      void message.success(<>{t('clipboard.hints.file_saved')} <bdi dir="auto">{path}</bdi></>);
    }).catch((e: unknown) => {
      if (written) throw e;
      void message.error(<>{t('clipboard.hints.file_not_saved')} <bdi dir="auto">{String(e)}</bdi></>);
    });
  };

  const question = { confirm: deleteModal, text: t('clipboard.hints.delete_modal_content') };
  const ops = {
    copy: () => void writeClipboard(data),
    pastePlain: () => void pasteEntry(data, true),
    openNoteModel,
    toggleFavorite: () => toggleFavorite(state, data),
    deleteItem: () => deleteItem(state, data, index, question),
    pasteItem: () => void pasteEntry(data),
    previewImage: () => void previewImage(data),
    openInBrowser: () => void openInBrowser(data),
    sendEmail: () => void sendEmail(data),
    exportAsFile: () => saveFile((saved) => exportAsFile(data, saved)),
    downloadImage: () => saveFile((saved) => downloadImage(data, saved)),
    showInFolder: () => void showInFolder(data),
  };
  // The bus handler reads the latest render's entry and position.
  const latest = useRef({ ops, data, index, question });
  latest.current = { ops, data, index, question };
  // The header is memoised: stable operations keep it from rendering again
  // every time an entry arriving above moves this card down.
  const headerOps = useMemo(
    () => ({
      copy: () => latest.current.ops.copy(),
      pastePlain: () => latest.current.ops.pastePlain(),
      openNoteModel: () => latest.current.ops.openNoteModel(),
      toggleFavorite: () => latest.current.ops.toggleFavorite(),
      deleteItem: () => void latest.current.ops.deleteItem(),
    }),
    [],
  );

  useEffect(() => {
    if (!$eventBus) return undefined;
    return $eventBus.subscribe((name) => {
      const { data: d, index: i, question: q } = latest.current;
      if (state.eventBusId !== d.id) return false;
      return runKeyEvent(name, state, d, i, q);
    });
  }, [$eventBus, state]);

  const pick = (mode: string) => () => {
    state.activeId = data.id;
    if (data.unreadable || clipboardStore.content.autoPaste !== mode) return;
    hideWindow();
    ops.pasteItem();
  };

  const onContextMenu = async (e: MouseEvent) => {
    e.preventDefault();
    state.activeId = data.id;
    const actions = ops as unknown as Record<string, () => void>;
    const menu = await Menu.new({
      items: (data.unreadable ? [{ key: 'clipboard.button.context_menu.delete', action: 'deleteItem' }] : contextMenuItems(data)).map(({ key, action }) => ({ text: t(key), action: () => actions[action]() })),
    });
    await menu.popup(undefined, undefined, direction);
  };

  const onDragStart = (e: DragEvent) => {
    e.preventDefault();
    void dragOut(data, () => void message.warning(t('clipboard.hints.text_drag_not_supported', 'Text dragging is not currently supported')));
  };

  const note = typeof data.note === 'string' && data.note !== '' ? data.note : '';
  const activeStyle: CSSProperties = active
    ? { borderColor: 'var(--ant-color-primary)', boxShadow: '0 0 0 2px var(--ant-color-primary-border)' }
    : {};

  return (
    <div
      className={className}
      style={style}
      data-entry-id={data.id}
      data-entry-type={data.type}
      data-active={active || undefined}
      data-unreadable={data.unreadable ? true : undefined}
      onPointerEnter={pointed ? undefined : () => setPointedId(data.id)}
    >
      <div
        className="history-item group flex flex-col gap-4 h-full box-border overflow-hidden mx-12 p-14 rounded-8 border border-solid transition duration-150 hover:-translate-y-[3px] hover:shadow-lg"
        style={{ borderColor: 'var(--ant-color-border)', background: 'var(--ant-color-bg-container)', ...activeStyle }}
        draggable
        onClick={pick('single')}
        onDoubleClick={pick('double')}
        onContextMenu={onContextMenu}
        onDragStart={onDragStart}
      >
        {data.unreadable ? (
          <UnreadableContent onDelete={() => void ops.deleteItem()} />
        ) : (
          <CardBoundary entryId={data.id} fallback={<UnreadableContent onDelete={() => void ops.deleteItem()} />}>
            <ItemHeader data={data} active={active} tips={pointed} {...headerOps} />
            <CardBody data={data} note={note} />
          </CardBoundary>
        )}
      </div>
    </div>
  );
});

function CardBody({ data, note }: { data: HistoryEntry; note: string }) {
  return (
    <div className="relative flex-1 min-h-0 overflow-hidden break-words">
      {note && (
        <div dir="auto" className="absolute inset-0 flex gap-4 transition-opacity duration-150 group-hover:opacity-0 pointer-events-none" data-layer="note">
          <Icon name="i-lucide:clipboard-pen-line" className="shrink-0" />
          <div className="min-w-0" style={CARD_TEXT_CLAMP}>{note}</div>
        </div>
      )}
      <div className={`h-full transition-opacity duration-150 ${note ? 'opacity-0 group-hover:opacity-100' : ''}`} data-layer="content">
        <Body data={data} />
      </div>
    </div>
  );
}
