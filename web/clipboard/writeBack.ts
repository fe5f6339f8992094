// Puts a stored entry back on the clipboard, and pastes it into the window
// the user was working in.
import { writeFiles, writeHtml, writeImage, writeRtf, writeText } from '../platform/clipboard';
import { invokePaste } from '../platform/paste';
import { logger } from '../shell/common/logger';
import { clipboardStore } from './clipboardStore';
import { wholeEntry } from './historyListing';
import { imageFilePath } from './historyImages';
import type { HistoryEntry } from './rowCheck';
import { kindOf, type EntryType } from './entry';

type Writable = Pick<HistoryEntry, 'id' | 'type' | 'value' | 'search' | 'unreadable' | 'partial'>;

/** Puts the entry back on the clipboard, its whole value read first where the list holds its start. */
export async function writeClipboard(entry?: Writable | null): Promise<unknown> {
  // An unreadable entry has nothing trustworthy to put back.
  if (!entry || entry.unreadable) return undefined;
  return writeWhole(await wholeEntry(entry));
}

// How each kind of entry goes back on the clipboard, from its whole entry.
const WRITE_BACK: Record<EntryType, (entry: Writable) => Promise<unknown>> = {
  text: (entry) => writeText(entry.value),
  rtf: (entry) => writeRtf(entry.search, entry.value),
  html: (entry) => writeHtml(entry.search, entry.value),
  image: (entry) => {
    const path = imageFilePath(entry.value);
    if (!path) return Promise.reject(new Error('the image is not in the images folder'));
    return writeImage(path);
  },
  files: (entry) => writeFiles(entry.value),
};

function writeWhole(entry: Writable): Promise<unknown> | undefined {
  // With the plain-paste switch on, rich kinds go back as their plain text only.
  if (kindOf(entry.type)?.rich && clipboardStore.content.pastePlain) return writeText(entry.search);
  return WRITE_BACK[entry.type]?.(entry);
}

/** The plain text a plain paste writes: a files entry as one path a line. Of a whole entry. */
export function plainTextOf(entry: Writable): string {
  if (entry.type === 'files') return (JSON.parse(entry.value) as string[]).join('\n');
  return entry.search ?? '';
}

export async function pasteEntry(entry?: Writable | null, plain = false): Promise<unknown> {
  if (!entry || entry.unreadable) return undefined;
  if (plain) await writeText(plainTextOf(await wholeEntry(entry)));
  else await writeClipboard(entry);
  logger.info('Shortcut.agent process: Invoking paste plugin');
  return invokePaste();
}
