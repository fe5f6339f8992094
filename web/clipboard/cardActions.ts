// What a card does with its entry: the actions of its header buttons, its
// context menu, the keyboard events and drag-out.
import { copyFile, mkdir, writeTextFile } from '../platform/fs';
import { downloadDir, resolveResource } from '../platform/path';
import { openPath } from '../platform/fsInfo';
import { open as openLink } from '../platform/shell';
import { startDrag } from '../platform/drag';
import { joinPaths } from '../shell/common/paths';
import { globalStore } from '../shell/stores/stores';
import { isMacOS } from '../shell/common/values';
import { wholeEntry } from './historyListing';
import { updateHistory } from './historyWrites';
import { deleteHistory, imageFilePath } from './historyImages';
import type { HistoryEntry } from './rowCheck';
import { ENTRY_KINDS } from './entry';
import { removeEntry as forgetEntry, updateEntry, type PanelState } from './panelState';

/** The position next to `index` (forward or backward) made active, or undefined at either end. */
export function selectItem(state: PanelState, index: number, forward = true): number | undefined {
  const next = forward ? index + 1 : index - 1;
  if (next < 0 || next >= state.list.length) return undefined;
  state.activeId = state.list[next].id;
  return next;
}

export function toggleFavorite(state: PanelState, data: HistoryEntry): void {
  const favorite = !data.favorite;
  updateEntry(state, data.id, { favorite });
  void updateHistory('history', { id: data.id, favorite });
}

/** Removes the entry after moving the active mark off it. */
export function removeEntry(state: PanelState, data: HistoryEntry, index: number): void {
  if (state.activeId === data.id && selectItem(state, index, true) === undefined) selectItem(state, index, false);
  void deleteHistory('history', data);
  // Through the panel: a copy whose row is on its way is then not kept.
  forgetEntry(state, data.id);
}

/** The link a link entry opens: "http://" in front unless it starts with "http". */
export const browserLink = (value: string) => (value.startsWith('http') ? value : `http://${value}`);

export const exportFileName = (appName: string, id: string, ext: string) => `${appName}_ ${id}.${ext}`;

const appName = () => globalStore.env.appName ?? 'Tervox AI Studio';

/** Told the saved file's path once it is written, before it is shown in the file manager. */
export type SavedFile = (path: string) => void;

/** The file `name` in the downloads folder, which a fresh account may not have yet. */
async function downloadTarget(name: string): Promise<string> {
  const dir = await downloadDir();
  await mkdir(dir, { recursive: true });
  return joinPaths(dir, name);
}

export async function exportAsFile(data: HistoryEntry, saved: SavedFile = () => {}): Promise<void> {
  const ext = ENTRY_KINDS[data.type].extension ?? 'txt';
  const { value } = await wholeEntry(data);
  const path = await downloadTarget(exportFileName(appName(), data.id, ext));
  await writeTextFile(path, value);
  saved(path);
  await openPath(path, { explorer: true });
}

export async function downloadImage(data: HistoryEntry, saved: SavedFile = () => {}): Promise<void> {
  const source = imageFilePath(data.value);
  if (!source) throw new Error('the image is not in the images folder');
  const path = await downloadTarget(exportFileName(appName(), data.id, ENTRY_KINDS.image.extension));
  await copyFile(source, path);
  saved(path);
  await openPath(path, { explorer: true });
}

export async function previewImage(data: HistoryEntry): Promise<void> {
  if (data.type !== 'image') return;
  const path = imageFilePath(data.value);
  if (path) await openPath(path);
}

export async function showInFolder(data: HistoryEntry): Promise<void> {
  const { value } = await wholeEntry(data);
  if (data.subtype === 'path') await openPath(value, { explorer: true, enterDir: true });
  else await openPath((JSON.parse(value) as string[])[0], { explorer: true });
}

export const openInBrowser = async (data: HistoryEntry) => openLink(browserLink((await wholeEntry(data)).value));
export const sendEmail = async (data: HistoryEntry) => openLink(`mailto:${(await wholeEntry(data)).value}`);

export interface MenuEntry {
  key: string;
  action: string;
}

/** The context menu's items for an entry, in their order. */
// "Show in Finder" on macOS is asked for; on Linux the file-manager text is shown.
export function contextMenuItems(data: HistoryEntry, mac = isMacOS()): MenuEntry[] {
  const k = (name: string) => `clipboard.button.context_menu.${name}`;
  const items: Array<[boolean, string, string]> = [
    [true, k('copy'), 'copy'],
    [true, k('note'), 'openNoteModel'],
    [ENTRY_KINDS[data.type].rich, k('paste_as_plain_text'), 'pastePlain'],
    [data.type === 'image' && /\S/.test(data.search ?? ''), k('paste_ocr_text'), 'pastePlain'],
    [data.type === 'files', k('paste_as_path'), 'pastePlain'],
    [true, data.favorite ? k('unfavorite') : k('favorite'), 'toggleFavorite'],
    [data.subtype === 'url', k('open_in_browser'), 'openInBrowser'],
    [data.subtype === 'email', k('send_email'), 'sendEmail'],
    [data.group === 'text', k('export_as_file'), 'exportAsFile'],
    [data.type === 'image', k('preview_image'), 'previewImage'],
    [data.type === 'image', k('download_image'), 'downloadImage'],
    [data.type === 'files' || data.subtype === 'path', mac ? k('show_in_finder') : k('show_in_file_explorer'), 'showInFolder'],
    [true, k('delete'), 'deleteItem'],
  ];
  return items.filter(([shown]) => shown).map(([, key, action]) => ({ key, action }));
}

/** Drags an image or files entry out as real files; text cannot be dragged. */
export async function dragOut(data: HistoryEntry, warn: () => void): Promise<void> {
  const icon = await resolveResource('assets/drag-icon.png');
  if (data.group === 'text') {
    warn();
    return;
  }
  if (data.group === 'image') {
    const path = imageFilePath(data.value);
    if (path) await startDrag({ item: [path], icon: path });
    return;
  }
  await startDrag({ item: JSON.parse(data.value) as string[], icon });
}
