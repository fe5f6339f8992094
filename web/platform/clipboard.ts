// Commands of the clipboard plugin "mor-clipboard". One call each, no state;
// a failing command rejects with its error text unchanged.
import { CLIPBOARD_COMMANDS } from '../shell/common/constants';
import { clipboardStore } from '../shell/stores/stores';
import { invoke } from './core';

/** What the plugin answers when it has saved the clipboard image. */
export interface ImageReadResult {
  width: number;
  height: number;
  image: string;
}

export const startListen = () => invoke<null>(CLIPBOARD_COMMANDS.START_LISTEN);
export const stopListen = () => invoke<null>(CLIPBOARD_COMMANDS.STOP_LISTEN);

export const hasFiles = () => invoke<boolean>(CLIPBOARD_COMMANDS.HAS_FILES);
export const hasImage = () => invoke<boolean>(CLIPBOARD_COMMANDS.HAS_IMAGE);
export const hasHtml = () => invoke<boolean>(CLIPBOARD_COMMANDS.HAS_HTML);
export const hasRtf = () => invoke<boolean>(CLIPBOARD_COMMANDS.HAS_RTF);
export const hasText = () => invoke<boolean>(CLIPBOARD_COMMANDS.HAS_TEXT);

// The raw reads; the history's reading module turns them into entries.
export const readFilesCommand = () => invoke<string[]>(CLIPBOARD_COMMANDS.READ_FILES);
/** Saves the clipboard image as a PNG inside `path` (a folder). */
export const readImageCommand = (path: string) => invoke<ImageReadResult>(CLIPBOARD_COMMANDS.READ_IMAGE, { path });
export const readHtmlCommand = () => invoke<string>(CLIPBOARD_COMMANDS.READ_HTML);
export const readRtfCommand = () => invoke<string>(CLIPBOARD_COMMANDS.READ_RTF);
export const readTextCommand = () => invoke<string>(CLIPBOARD_COMMANDS.READ_TEXT);

export const writeText = (value: string) => invoke<null>(CLIPBOARD_COMMANDS.WRITE_TEXT, { value });

// With the plain-paste switch on, rich kinds go back as their plain text only.
export function writeHtml(text: string, html: string): Promise<null> {
  if (clipboardStore.content.pastePlain) return writeText(text);
  return invoke<null>(CLIPBOARD_COMMANDS.WRITE_HTML, { text, html });
}

export function writeRtf(text: string, rtf: string): Promise<null> {
  if (clipboardStore.content.pastePlain) return writeText(text);
  return invoke<null>(CLIPBOARD_COMMANDS.WRITE_RTF, { text, rtf });
}

export const writeImage = (path: string) => invoke<null>(CLIPBOARD_COMMANDS.WRITE_IMAGE, { value: path });

/** `value` is the JSON text of a list of paths, as a files entry stores it. */
export async function writeFiles(value: string): Promise<null> {
  const paths = JSON.parse(value) as string[];
  return invoke<null>(CLIPBOARD_COMMANDS.WRITE_FILES, { value: paths });
}
