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
  readChange,
  type ClipboardChange,
  type HeldChangeRead,
  type HeldForm,
  type LongText,
} from '../platform/clipboard';
import { exists } from '../platform/fs';
import { fullName as getFullName, metadata as getMetadata } from '../platform/fsInfo';
import { systemOcr } from '../platform/ocr';
import { logger } from '../shell/common/logger';
import { getImagesDir } from '../shell/common/paths';
import { clipboardStore } from './clipboardStore';
import { isUrl } from '../shell/common/values';
import { isColor, isEmail } from './textKinds';
import type { ClipboardContent, EntryType, ReadEntry, TextSubtype } from './entry';
import { ROW_TEXT_LIMIT } from './historyWrites';

export type { ClipboardContent, ReadEntry } from './entry';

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

/**
 * Reads one clipboard change: `seq` names an announced change, whose
 * snapshot answers every test and read; without it, the clipboard as it is.
 * `change`: the announcement, which may bring the content itself.
 */
export async function readClipboard(seq?: number, change?: ClipboardChange): Promise<ReadEntry> {
  // A short text alone comes with its announcement: every probe but the
  // text's would answer no, so it is recorded as text whatever the settings.
  if (change?.text !== undefined) return { ...(await readText(seq, Promise.resolve(change.text))), type: 'text' };
  const copyPlain = clipboardStore.content.copyPlain;
  if (seq !== undefined) return readHeld(seq, copyPlain);
  // The clipboard as it is is read only after it was probed.
  const [files, image, html, rtf, text] = await Promise.all([hasFiles(), hasImage(), hasHtml(), hasRtf(), hasText()]);
  return readKind({ files, image, html, rtf, text }, copyPlain, {
    files: () => readFiles(),
    image: () => readImage(),
    html: () => readHtml(),
    rtf: () => readRtf(),
    text: () => readText(),
  });
}

type Readers = Record<EntryType, () => Promise<ClipboardContent>>;

/** The content of the kind `probe` is recorded as, read by `readers`. */
async function readKind(probe: ClipboardProbe, copyPlain: boolean, readers: Readers): Promise<ReadEntry> {
  const type = pickKind(probe, copyPlain);
  try {
    return { ...(await readers[type]()), type };
  } catch (error) {
    // Content that cannot be read in its own kind (HTML in an unknown
    // charset, a file list naming no local file) still keeps the plain text
    // that came with it.
    if (type === 'text' || !probe.text) throw error;
    logger.warn(`Clipboard ${type} could not be read; keeping its plain text`, error);
    return { ...(await readers.text()), type: 'text' };
  }
}

/**
 * A numbered change answers from its snapshot, which no later change
 * alters: one call brings its kinds and every form it records (the text by
 * its start when long), in place of a probe per kind and a read each.
 */
async function readHeld(seq: number, copyPlain: boolean): Promise<ReadEntry> {
  const held = await readChange(seq, LONG_TEXT_START, copyPlain);
  const form = heldForm(held);
  return readKind(held.kinds, copyPlain, {
    files: () => readFiles(seq, form('files')),
    image: () => readImage(seq),
    html: () => readHtml(seq, form('text'), form('html')),
    rtf: () => readRtf(seq, form('text'), form('rtf')),
    text: () => readText(seq, form('text')),
  });
}

/**
 * Form `name` of a held change's answer, as its own read would settle; none
 * when the answer leaves it out, which its own read then asks for.
 */
function heldForm(held: HeldChangeRead) {
  function form(name: 'text'): Promise<string | LongText> | undefined;
  function form(name: 'files'): Promise<string[]> | undefined;
  function form(name: 'html' | 'rtf'): Promise<string> | undefined;
  function form(name: HeldForm): Promise<unknown> | undefined {
    const failed = held.failed?.[name];
    if (failed !== undefined) return Promise.reject(failed);
    const value = held[name];
    return value === undefined ? undefined : Promise.resolve(value);
  }
  return form;
}

/**
 * A change's plain text longer than this, in UTF-16 units, is read by its
 * start: the list keeps less of it (PREVIEW_CHARS), and the history's insert
 * names the whole, which native code holds, in its place. Received whole, a
 * copied megabyte cost the page 25-40 ms (escaped, handed over by the
 * engine, parsed, hashed) before its row could be written.
 */
export const LONG_TEXT_START = 32768;

/** UTF-16 code units, as the history counts text. */
export const textCount = (text: string) => text.length;

export async function readFiles(seq?: number, read?: Promise<string[]>): Promise<ClipboardContent> {
  // Native code answers paths already decoded from their file: URIs.
  const paths = await (read ?? readFilesCommand(seq));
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

/**
 * An image entry with an empty search text: recognition takes seconds, so
 * the history stores the entry first and fills the text in afterwards
 * (`recognizeImage`).
 */
export async function readImage(seq?: number): Promise<ClipboardContent> {
  const { width, height, image } = await readImageCommand(getImagesDir(), seq);
  const [{ size }, value] = await Promise.all([getMetadata(image), getFullName(image)]);
  return { width, height, count: size, value, search: '', group: 'image' };
}

/**
 * The search text of a saved image: its recognised text, or '' when
 * recognition is off, fails or answers something that cannot be parsed.
 */
export async function recognizeImage(path: string): Promise<string> {
  if (!clipboardStore.content.ocr) return '';
  // A picture whose text cannot be read is still kept, just not searchable.
  const answer = await systemOcr(path).catch((error) => {
    logger.warn('Text recognition failed', error);
    return '';
  });
  return ocrSearchText(answer) ?? '';
}

/** The whole text of `seq` (or of the clipboard): `plain` when it holds it all. */
async function wholeText(seq: number | undefined, plain?: Promise<string | LongText>): Promise<string> {
  const read = await (plain ?? readTextCommand(seq));
  return typeof read === 'string' ? read : readTextCommand(seq);
}

// `plain` and `read`: the text and the markup read already, when they were.
// The search text of rich text is its plain text whole.
export async function readHtml(seq?: number, plain?: Promise<string | LongText>, read?: Promise<string>): Promise<ClipboardContent> {
  const [html, text] = await Promise.all([read ?? readHtmlCommand(seq), wholeText(seq, plain)]);
  return { count: textCount(text), value: html, search: text, group: 'text' };
}

export async function readRtf(seq?: number, plain?: Promise<string | LongText>, read?: Promise<string>): Promise<ClipboardContent> {
  const [rtf, text] = await Promise.all([read ?? readRtfCommand(seq), wholeText(seq, plain)]);
  return { count: textCount(text), value: rtf, search: text, group: 'text' };
}

/**
 * Whether a long text's start tells its subtype (none): a text read by its
 * start is longer than LONG_TEXT_START, far past any colour or path, and one
 * whose start holds white space is no link or address. Otherwise only the
 * whole tells.
 */
export const startTellsSubtype = ({ start }: LongText) => /\s/.test(start);

export async function readText(seq?: number, plain?: Promise<string | LongText>): Promise<ClipboardContent> {
  const read = await (plain ?? readTextCommand(seq));
  // A row cut to fit its insert, or one whose subtype the start cannot tell, needs the whole.
  if (typeof read !== 'string' && read.whole.length <= ROW_TEXT_LIMIT && startTellsSubtype(read)) {
    return { value: read.start, search: read.start, count: read.whole.length, group: 'text', whole: read.whole };
  }
  const text = typeof read === 'string' ? read : await readTextCommand(seq);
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
