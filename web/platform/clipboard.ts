// Commands of the clipboard plugin "mor-clipboard". One call each, no state;
// a failing command rejects with its error text unchanged.
import { CLIPBOARD_COMMANDS } from './commands';
import { type EventPayload, heldText, invoke, listen, type HeldText, type UnlistenFn } from './core';


export const startListen = () => invoke(CLIPBOARD_COMMANDS.START_LISTEN);
export const stopListen = () => invoke(CLIPBOARD_COMMANDS.STOP_LISTEN);
/**
 * The changes the listener keeps until the history has them, oldest first
 * (each one an earlier run left waiting on disk marked `restored`); how many
 * it let go past its bound since the program started; whether they are held
 * in memory only, the disk refusing them (`memoryOnly`).
 */
export const heldChanges = () => invoke(CLIPBOARD_COMMANDS.HELD_CHANGES);
/** Change `seq` is stored as a row, or was dropped on purpose. */
export const ackChange = (seq: number) => invoke(CLIPBOARD_COMMANDS.ACK_CHANGE, { seq });
/** Every change of `seqs` is stored as a row, or was dropped on purpose. */
export const ackChanges = (seqs: number[]) => invoke(CLIPBOARD_COMMANDS.ACK_CHANGES, { seqs });

/**
 * A clipboard change as native code announces it, or as far as a caller
 * knows it; `restored` when the held list says an earlier run left it
 * waiting, so that its row may be written already.
 */
export type ClipboardChange = Partial<EventPayload<'plugin:mor-clipboard://clipboard_update'>> & { restored?: boolean };

const change = (seq?: number) => (seq === undefined ? {} : { seq });

export const hasFiles = (seq?: number) => invoke(CLIPBOARD_COMMANDS.HAS_FILES, change(seq));
export const hasImage = (seq?: number) => invoke(CLIPBOARD_COMMANDS.HAS_IMAGE, change(seq));
export const hasHtml = (seq?: number) => invoke(CLIPBOARD_COMMANDS.HAS_HTML, change(seq));
export const hasRtf = (seq?: number) => invoke(CLIPBOARD_COMMANDS.HAS_RTF, change(seq));
export const hasText = (seq?: number) => invoke(CLIPBOARD_COMMANDS.HAS_TEXT, change(seq));

/**
 * Whether the clipboard (or "primary": the text selected in the focused
 * program) holds what its owner marks as a secret. Native code then refuses
 * every read of it; look before reading to treat it as nothing there.
 */
export const isMarked = (selection: 'clipboard' | 'primary' = 'clipboard') =>
  invoke(CLIPBOARD_COMMANDS.IS_MARKED, { selection });

// The raw reads; the history's reading module turns them into entries.
export const readFilesCommand = (seq?: number) => invoke(CLIPBOARD_COMMANDS.READ_FILES, change(seq));
/** Saves the clipboard image as a PNG inside `path` (a folder). */
export const readImageCommand = (path: string, seq?: number) =>
  invoke(CLIPBOARD_COMMANDS.READ_IMAGE, { path, ...change(seq) });
export const readHtmlCommand = (seq?: number) => invoke(CLIPBOARD_COMMANDS.READ_HTML, change(seq));
export const readRtfCommand = (seq?: number) => invoke(CLIPBOARD_COMMANDS.READ_RTF, change(seq));
export const readTextCommand = (seq?: number) => invoke(CLIPBOARD_COMMANDS.READ_TEXT, change(seq)) as Promise<string>;

/** A long text of a change: its start, and the token that stands for the whole in a call (its length on it). */
export interface LongText {
  start: string;
  whole: HeldText;
}

/**
 * Change `seq`'s text, or for one longer than `units` UTF-16 units its start
 * alone: native code keeps the whole while it holds the change, and a call
 * given `whole` gets it there.
 */
export async function readTextStart(seq: number, units: number): Promise<string | LongText> {
  return textOrStart(seq, await invoke(CLIPBOARD_COMMANDS.READ_TEXT, { seq, start: units }));
}

type TextAnswer = string | { start: string; length: number; digest: string };

const textOrStart = (seq: number, text: TextAnswer): string | LongText =>
  typeof text === 'string'
    ? text
    : { start: text.start, whole: heldText('clipboard-change', seq, { length: text.length, digest: text.digest }) };

/** A form of a held change: the text, the HTML, the rich text, the file list. */
export type HeldForm = 'text' | 'html' | 'rtf' | 'files';

/**
 * What the history needs of held change `seq`, in one call: its kinds (as
 * the probes answer them) and each form it records, as that form's own read
 * answers it (`text` as readTextStart with `units`), or that read's error
 * under `failed`. `plain`: the rich forms are not wanted.
 */
export interface HeldChangeRead {
  kinds: { files: boolean; image: boolean; html: boolean; rtf: boolean; text: boolean };
  text?: string | LongText;
  html?: string;
  rtf?: string;
  files?: string[];
  failed?: Partial<Record<HeldForm, string>>;
}

export async function readChange(seq: number, units: number, plain: boolean): Promise<HeldChangeRead> {
  const { text, ...read } = await invoke(CLIPBOARD_COMMANDS.READ_CHANGE, { seq, start: units, plain });
  return text === undefined ? read : { ...read, text: textOrStart(seq, text) };
}

export const writeText = (value: string) => invoke(CLIPBOARD_COMMANDS.WRITE_TEXT, { value });

export const writeHtml = (text: string, html: string) => invoke(CLIPBOARD_COMMANDS.WRITE_HTML, { text, html });
export const writeRtf = (text: string, rtf: string) => invoke(CLIPBOARD_COMMANDS.WRITE_RTF, { text, rtf });

export const writeImage = (path: string) => invoke(CLIPBOARD_COMMANDS.WRITE_IMAGE, { value: path });

/** `value` is the JSON text of a list of paths, as a files entry stores it. */
export async function writeFiles(value: string): Promise<void> {
  const paths = JSON.parse(value) as string[];
  return invoke(CLIPBOARD_COMMANDS.WRITE_FILES, { value: paths });
}

/** Runs `handler` after every change of the clipboard, once listening has started. */
export const listenClipboardChange = (handler: (change: ClipboardChange) => void): Promise<UnlistenFn> =>
  listen(CLIPBOARD_COMMANDS.CLIPBOARD_UPDATE, (message) => handler(message.payload ?? {}));
