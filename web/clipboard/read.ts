// Reads what is on the clipboard now and classifies it as the clipboard part
// of one history entry.
import {
  hasFiles,
  hasHtml,
  hasImage,
  hasRtf,
  hasText,
  readFilesCommand,
  readHtmlCommand,
  readImageCommand,
  readRtfCommand,
  readTextCommand,
} from '../platform/clipboard';
import { exists } from '../platform/fs';
import { getFullName, getMetadata, systemOcr } from '../platform/plugins';
import { logger } from '../shell/common/logger';
import { getImagesDir } from '../shell/common/paths';
import { clipboardStore } from '../shell/stores/stores';
import { isColor, isEmail, isUrl } from '../shell/common/values';
import type { EntryGroup, EntryType, TextSubtype } from './history';

export interface ClipboardContent {
  type?: EntryType;
  group: EntryGroup;
  value: string;
  search: string;
  count: number;
  width?: number;
  height?: number;
  subtype?: TextSubtype;
}

export type ReadEntry = ClipboardContent & { type: EntryType };

export interface ClipboardProbe {
  files: boolean;
  image: boolean;
  html: boolean;
  rtf: boolean;
  text: boolean;
}

/** Which kind one clipboard content is recorded as. */
export function pickKind(p: ClipboardProbe, copyPlain: boolean): EntryType {
  if (p.files) return 'files';
  if (p.image && !p.text) return 'image';
  if (!copyPlain && p.html) return 'html';
  if (!copyPlain && p.rtf) return 'rtf';
  return 'text';
}

export async function readClipboard(): Promise<ReadEntry> {
  const copyPlain = clipboardStore.content.copyPlain;
  // Every probe runs before anything is read. They are sent together: each
  // round trip waited for on its own widens the window in which the next
  // copy replaces this content before it is read.
  const [files, image, html, rtf, text] = await Promise.all([hasFiles(), hasImage(), hasHtml(), hasRtf(), hasText()]);
  const probe: ClipboardProbe = { files, image, html, rtf, text };
  const type = pickKind(probe, copyPlain);
  const readers = { files: readFiles, image: readImage, html: readHtml, rtf: readRtf, text: readText };
  const entry = await readers[type]();
  return { ...entry, type };
}

/** UTF-16 code units, as the history counts text. */
export const textCount = (text: string) => text.length;

export async function readFiles(): Promise<ClipboardContent> {
  // Reserved characters keep their escapes; a malformed escape throws.
  const paths = (await readFilesCommand()).map((p) => decodeURI(p));
  let count = 0;
  const names: string[] = [];
  for (const path of paths) {
    const meta = await getMetadata(path);
    count += meta.size;
    names.push(meta.name);
  }
  return { group: 'files', value: JSON.stringify(paths), search: names.join(' '), count };
}

/**
 * The search text of an OCR answer: the first QR code's text, else the
 * recognised text. The OCR program answers one JSON line on every platform.
 * Null when the answer is not that JSON line.
 */
export function ocrSearchText(answer: string): string | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(answer);
  } catch {
    return null;
  }
  if (parsed === null || typeof parsed !== 'object') return null;
  const { content, qr } = parsed as { content?: unknown; qr?: unknown };
  if (Array.isArray(qr) && qr.length > 0) {
    const first = qr[0] as { content?: unknown } | null;
    return typeof first?.content === 'string' ? first.content : '';
  }
  return typeof content === 'string' ? content : '';
}

export async function readImage(): Promise<ClipboardContent> {
  const { width, height, image } = await readImageCommand(getImagesDir());
  const { size } = await getMetadata(image);
  let search = '';
  if (clipboardStore.content.ocr) {
    // A picture whose text cannot be read is still kept, just not searchable.
    const answer = await systemOcr(image).catch((error) => {
      logger.warn('Text recognition failed', error);
      return '';
    });
    search = ocrSearchText(answer) ?? '';
  }
  const value = await getFullName(image);
  return { width, height, count: size, value, search, group: 'image' };
}

export async function readHtml(): Promise<ClipboardContent> {
  const html = await readHtmlCommand();
  const { value, count } = await readText();
  return { count, value: html, search: value, group: 'text' };
}

export async function readRtf(): Promise<ClipboardContent> {
  const rtf = await readRtfCommand();
  const { value, count } = await readText();
  return { count, value: rtf, search: value, group: 'text' };
}

export async function readText(): Promise<ClipboardContent> {
  const text = await readTextCommand();
  const entry: ClipboardContent = { value: text, search: text, count: textCount(text), group: 'text' };
  entry.subtype = await getTextSubtype(entry);
  return entry;
}

/** An absolute path on Linux or macOS ("/…") or on Windows ("C:\\…", "\\\\server\\…"). */
export function looksAbsolute(value: string): boolean {
  return value.startsWith('/') || /^[A-Za-z]:[\\/]/.test(value) || value.startsWith('\\\\');
}

export async function getTextSubtype(entry: { value: string }): Promise<TextSubtype | undefined> {
  try {
    const { value } = entry;
    if (isUrl(value)) return 'url';
    if (isEmail(value)) return 'email';
    if (isColor(value)) return 'color';
    // The file system answers only for absolute paths; others are not asked.
    if (looksAbsolute(value) && (await exists(value))) return 'path';
  } catch {
    // No subtype when a test cannot answer.
  }
  return undefined;
}
