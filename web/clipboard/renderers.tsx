// The display pieces of an entry card: its header line and one body per kind.
import { Fragment, memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type MouseEvent, type ReactNode } from 'react';
import { Tooltip } from 'antd';
import { exists, mkdir, writeFile } from '../platform/fs';
import { icon as getFileIcon, metadata as getMetadata } from '../platform/fsInfo';
import { Icon } from '../shell/components/Icon';
import { FileName } from '../shell/components/FileName';
import { getIconsDir, joinPaths } from '../shell/common/paths';
import { globalStore } from '../shell/stores/stores';
import { isLinux } from '../shell/common/values';
import { isImageFile } from './textKinds';
import { ageText, baseName, fileRowHeight, fileSizeText, groupedNumber, iconKey, keptSizes, previewUrl, rewriteStyles, rtfBytes, shownText, showsKeptSpaces } from './format';
import type { HistoryEntry } from './rowCheck';
import { ENTRY_KINDS, SUBTYPE_LABELS } from './entry';
import { OPERATION_BUTTONS } from './operationButtons';
import { usePanel } from './panelState';
import { useCardContext, type CardContextValue } from './cardContext';
import './cards.css';
import { INLINE_LIMIT, htmlPreviewSource, queueConversion, rtfPreviewSource } from './richText';
import { cleanHtml } from '../shell/common/sanitizer';

// The RTF converter is most of the panel's code: it loads with the first RTF card.
let rtfLibrary: Promise<typeof import('rtf.js')> | null = null;
function loadRtfLibrary() {
  rtfLibrary ??= import('rtf.js').then((lib) => {
    lib.RTFJS.loggingEnabled(false);
    lib.EMFJS.loggingEnabled(false);
    lib.WMFJS.loggingEnabled(false);
    return lib;
  });
  return rtfLibrary;
}

export interface CardOperations {
  copy: () => void;
  pastePlain: () => void;
  openNoteModel: () => void;
  toggleFavorite: () => void;
  deleteItem: () => void;
}


function pathCount(value: string): number {
  try {
    return (JSON.parse(value) as unknown[]).length;
  } catch {
    return 0;
  }
}

const DIVIDER_CLASS = 'inline-block shrink-0 w-1 h-14 bg-current opacity-50';

// The scroll area's own box without its bar, for every card: the component
// would subscribe each card to the theme for a bar it never shows.
const HEADER_SCROLL = { overflow: 'auto', '--scroll-thumb': '0px', '--scroll-offset': '0px' } as CSSProperties;

// One 14 px line, as high as its icons: the body keeps room for four lines.
const HEADER_ROW: CSSProperties = { borderBottom: '1px solid var(--ant-color-border-secondary)', lineHeight: '14px' };

const isolated = (text: string) => <bdi dir="ltr">{text}</bdi>;

/** `tips`: the buttons carry the kit's tooltips, which are costly to mount. */
export const ItemHeader = memo(function ItemHeader({ data, active, tips, ...ops }: { data: HistoryEntry; active: boolean; tips: boolean } & CardOperations) {
  const { text, language } = useCardContext();
  const { state } = usePanel();
  const { group, label } = ENTRY_KINDS[data.type];
  const kind =
    group === 'files' ? text(label, pathCount(data.value)) : text((data.subtype && SUBTYPE_LABELS[data.subtype]) || label);
  // Sizes and dimensions read left to right in either language.
  const items: ReactNode[] = [kind, sizeItem(data, text, language)];
  if (data.type === 'image') items.push(isolated(`${data.width}\u00d7${data.height}`));
  items.push(ageText(data.createTime, language));
  // Plain elements, no part of their own: a keystroke renders this header
  // again for every card whose entry it changes.
  const line: ReactNode[] = [];
  items.forEach((item, i) => {
    if (i > 0) line.push(<span key={`d${i}`} className={DIVIDER_CLASS} data-divider />);
    line.push(
      <span key={i} className={i === items.length - 1 ? 'min-w-0 overflow-hidden text-ellipsis' : 'shrink-0'}>
        {item}
      </span>,
    );
  });

  // The buttons act on the entry shown at the moment of the click: a card
  // keeps its strip, unrendered, while a search changes its entry.
  const shownId = useRef(data.id);
  shownId.current = data.id;
  const { copy, pastePlain, openNoteModel, toggleFavorite, deleteItem } = ops;
  const press = useCallback(
    (key: string) => {
      state.activeId = shownId.current;
      const actions: Record<string, () => void> = { copy, pastePlain, note: openNoteModel, star: toggleFavorite, delete: deleteItem };
      actions[key]?.();
    },
    [state, copy, pastePlain, openNoteModel, toggleFavorite, deleteItem],
  );

  return (
    <div className="flex justify-between items-center gap-8 pb-8 mb-8 shrink-0" style={HEADER_ROW}>
      <div className="scroll-area min-w-0" style={HEADER_SCROLL}>
        {/* Held to the box's width: the last item (the age) ends in an ellipsis rather than under the buttons. */}
        <div className="flex items-center gap-8 whitespace-nowrap text-12 w-full min-w-0" style={{ color: 'var(--ant-color-text-secondary)' }} data-testid="item-header">
          {line}
        </div>
      </div>
      <HeaderButtons active={active} tips={tips} favorite={Boolean(data.favorite)} press={press} />
    </div>
  );
});

/** A text counts its characters, a cut one what its row kept of them; an image or a file list, its bytes. */
function sizeItem(data: HistoryEntry, text: CardContextValue['text'], language: string): ReactNode {
  if (ENTRY_KINDS[data.type].group !== 'text') return isolated(fileSizeText(data.count));
  if (data.subtype === 'cut') {
    const { kept, whole } = keptSizes(data.kept, data.count);
    return <span data-testid="card-cut">{text('clipboard.card.kept', { kept, whole })}</span>;
  }
  return <bdi>{text('clipboard.label.n_chars', groupedNumber(data.count, language))}</bdi>;
}

/**
 * The header's buttons; rendered again only when the card's active mark,
 * tips or favourite flag change, not for every entry a search puts in it.
 */
const HeaderButtons = memo(function HeaderButtons({ active, tips, favorite, press }: { active: boolean; tips: boolean; favorite: boolean; press: (key: string) => void }) {
  const { text, buttons } = useCardContext();
  const run = (key: string) => (e: MouseEvent) => {
    e.stopPropagation();
    press(key);
  };
  return (
    // Hidden buttons take no clicks: only the hovered or active card's strip is live.
    <div
      className={`item-buttons flex items-center gap-6 transition-opacity duration-150 ${active ? 'opacity-100' : 'opacity-0 pointer-events-none group-hover:opacity-100 group-hover:pointer-events-auto'}`}
      data-visible={active || undefined}
      onDoubleClick={(e) => e.stopPropagation()}
    >
      {buttons.map((key) => {
        const row = OPERATION_BUTTONS.find((b) => b.key === key);
        if (!row) return null;
        const icon = row.key === 'star' && favorite ? row.activeIcon! : row.icon;
        const title = text(row.key === 'copy' ? 'clipboard.hints.click_to_copy' : row.title);
        const button = (
          <span className="inline-flex">
            <Icon name={icon} size={14} hoverable aria-label={title} data-button={key} onClick={run(key)} />
          </span>
        );
        return tips ? (
          // The kit's tooltip stays inside the window; the system's would not.
          <Tooltip key={key} title={title} placement="bottom" autoAdjustOverflow>
            {button}
          </Tooltip>
        ) : (
          <Fragment key={key}>{button}</Fragment>
        );
      })}
    </div>
  );
});

/**
 * The 120 px row leaves the body 55 px under its 31 px header: four whole
 * lines of 13 px (the engine lays lines out on whole pixels), the last one
 * ending in an ellipsis.
 */
export const CARD_TEXT_LINES = 4;
export const CARD_LINE_PX = 13;
export const CARD_TEXT_CLAMP: CSSProperties = {
  display: '-webkit-box',
  WebkitLineClamp: CARD_TEXT_LINES,
  WebkitBoxOrient: 'vertical',
  overflow: 'hidden',
  fontSize: 12,
  lineHeight: `${CARD_LINE_PX}px`,
  maxHeight: CARD_TEXT_LINES * CARD_LINE_PX,
};
const TEXT_BOX: CSSProperties = { ...CARD_TEXT_CLAMP, whiteSpace: 'pre-wrap' };
// Kept spaces cost WebKit's line layout several times what collapsed ones do
// (five cards of 200-1000 characters: 7 ms against 2): a text that shows
// the same with its spaces collapsed keeps only its line breaks.
const TEXT_LINES_BOX: CSSProperties = { ...CARD_TEXT_CLAMP, whiteSpace: 'pre-line' };

/** `partial`: the list holds only the start of the text. */
export const TextView = memo(function TextView({ value, subtype, partial }: { value: string; subtype?: string | null; partial?: boolean }) {
  const shown = shownText(value, useCardContext().textChars, partial);
  const text = <div dir="auto" data-card-text style={showsKeptSpaces(shown) ? TEXT_BOX : TEXT_LINES_BOX}>{shown}</div>;
  if (subtype !== 'color') return text;
  return (
    <div className="flex items-center gap-8">
      <span className="relative shrink-0" style={{ width: 22, height: 22 }}>
        <span className="absolute inset-0 rounded-full" style={{ background: value, opacity: 0.5 }} data-swatch="outer" />
        <span className="absolute rounded-full" style={{ inset: 2, background: value }} data-swatch="inner" />
      </span>
      {text}
    </div>
  );
});

/**
 * Converts `value` for a card: small values at once, large ones one per
 * event-loop turn, after the cards queued before them. Null until done.
 */
function useConverted(value: string, convert: (value: string) => string | Promise<string>): string | null {
  const inline = value.length <= INLINE_LIMIT;
  const [done, setDone] = useState<{ value: string; html: string } | null>(null);
  const now = useMemo(() => {
    if (!inline) return null;
    const html = convert(value);
    return typeof html === 'string' ? html : null;
  }, [inline, value, convert]);
  useEffect(() => {
    if (now !== null) return undefined;
    let live = true;
    const cancel = queueConversion(() => {
      void Promise.resolve(convert(value)).then((html) => live && setDone({ value, html }));
    });
    return () => {
      live = false;
      cancel();
    };
  }, [now, value, convert]);
  if (now !== null) return now;
  return done?.value === value ? done.html : null;
}

/** Sanitised HTML of the start of `value`, with links that never navigate on a plain click. */
export const HtmlView = memo(function HtmlView({ value = '' }: { value?: string }) {
  const { text } = useCardContext();
  const blocked = text('clipboard.blocked_image');
  const convert = useCallback((v: string) => cleanHtml(htmlPreviewSource(v), blocked), [blocked]);
  const html = useConverted(value, convert);
  return html === null ? null : <CleanHtml html={html} />;
});

function CleanHtml({ html }: { html: string }) {
  const box = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    box.current?.querySelectorAll('a').forEach((a) => a.removeAttribute('target'));
  }, [html]);
  const onClick = (e: MouseEvent) => {
    const link = (e.target as Element).closest?.('a');
    if (!link || e.metaKey || e.ctrlKey) return;
    e.preventDefault();
    e.stopPropagation();
  };
  return <div ref={box} className="html-view" dir="auto" onClick={onClick} dangerouslySetInnerHTML={{ __html: html }} />;
}

export async function rtfToHtml(rtf: string): Promise<string> {
  const { RTFJS } = await loadRtfLibrary();
  const doc = new RTFJS.Document(rtfBytes(rtf), {});
  const elements = await doc.render();
  return elements
    .map((el) => {
      rewriteStyles(el);
      return el.outerHTML;
    })
    .join('');
}

const rtfPreview = (rtf: string) => rtfToHtml(rtfPreviewSource(rtf));

export const RtfView = memo(function RtfView({ value }: { value: string }) {
  const html = useConverted(value, rtfPreview);
  return html === null ? null : <HtmlView value={html} />;
});

export const ImageView = memo(function ImageView({ value = '', className = 'max-h-full' }: { value?: string; className?: string }) {
  if (!value) return <img className={className} alt="" />;
  return <img className={className} src={previewUrl(value)} alt="" draggable={false} />;
});

interface FileInfo {
  name?: string;
  fullName?: string;
  extname?: string;
  isDir?: boolean;
  isExist?: boolean;
  iconPath?: string;
}

const MISSING_FILE: CSSProperties = { color: 'var(--ant-color-error)', textDecoration: 'line-through' };

export function FileItem({ path, count }: { path: string; count: number }) {
  // Until its details have come, a file has no name, no icon and counts as
  // missing: what was known of it before may no longer hold.
  const [info, setInfo] = useState<FileInfo>({});
  useEffect(() => {
    let live = true;
    setInfo({});
    const update = (patch: FileInfo) => live && setInfo((old) => ({ ...old, ...patch }));
    let read = false;
    void (async () => {
      try {
        const meta = await getMetadata(path, { omitSize: true });
        read = true;
        update(meta);
        if (isLinux()) return;
        const file = joinPaths(getIconsDir(), `${iconKey(meta, globalStore.env.platform)}.png`);
        if (!(await exists(file))) {
          await mkdir(getIconsDir(), { recursive: true });
          await writeFile(file, await getFileIcon(path, 256));
        }
        update({ iconPath: file });
      } catch {
        // A file whose details cannot be read is named by its path and shown as missing.
        live && setInfo((old) => ({ ...old, fullName: baseName(path), name: baseName(path), isExist: read ? (old.isExist ?? false) : false }));
      }
    })();
    return () => {
      live = false;
    };
  }, [path]);

  const height = `${fileRowHeight(count)}%`;
  if (info.isExist && count === 1 && isImageFile(path)) {
    return (
      <div style={{ height }}>
        <ImageView value={path} />
      </div>
    );
  }
  return (
    <div dir="auto" className="flex items-center gap-4" style={{ height }} data-file-row data-exists={info.isExist ? true : undefined}>
      {info.isExist && info.iconPath && <ImageView value={info.iconPath} className="h-full" />}
      {info.fullName !== undefined && (
        <span className="truncate" style={info.isExist ? undefined : MISSING_FILE}>
          <FileName name={info.fullName} />
        </span>
      )}
    </div>
  );
}

export const FilesView = memo(function FilesView({ value }: { value: string }) {
  let paths: string[] = [];
  try {
    paths = JSON.parse(value);
  } catch {
    paths = [];
  }
  return (
    <div className="h-full">
      {paths.map((p) => (
        <FileItem key={p} path={p} count={paths.length} />
      ))}
    </div>
  );
});
