// Why the history cannot be written, as the panel tells it and the native
// log records it: a lock another program holds, a full disk, a folder that
// cannot be written, a damaged file that was set aside. Only real damage
// moves a file aside; every other fault passes once the disk or the lock
// lets go, and the copies wait for it.
import { proxy } from 'valtio';
import { error as nativeError, info as nativeInfo, warn as nativeWarn } from '../platform/log';
import { formatDate } from '../shell/common/logger';
import type { EntryType, ReadEntry } from './entry';

export type StoreFault = 'busy' | 'full' | 'readonly' | 'damaged' | 'other';

// SQLite's primary result codes, as the shell's error text carries them ("(code: N)").
const FAULT_OF_CODE: Record<number, StoreFault> = {
  3: 'readonly', // PERM
  5: 'busy', // BUSY
  6: 'busy', // LOCKED
  8: 'readonly', // READONLY
  11: 'damaged', // CORRUPT
  13: 'full', // FULL
  14: 'readonly', // CANTOPEN: the folder is missing or cannot be written
  26: 'damaged', // NOTADB
};

// Extended codes that say more than their primary code.
const FAULT_OF_EXTENDED_CODE: Record<number, StoreFault> = {
  4874: 'full', // IOERR_SHMSIZE: the shared-memory index cannot grow, the disk is full
};

/** What a failed database call says about the history file; 'other' when it names no code. */
export function storeFault(error: unknown): StoreFault {
  const text = error instanceof Error ? error.message : String(error);
  const match = /\(code: (\d+)\)/.exec(text);
  if (!match) return 'other';
  const code = Number(match[1]);
  // Extended codes keep the primary code in their low byte.
  return FAULT_OF_EXTENDED_CODE[code] ?? FAULT_OF_CODE[code & 0xff] ?? 'other';
}

// Codes of a statement that fails the same way however often it is tried:
// TOOBIG, CONSTRAINT, MISMATCH, RANGE.
const NEVER_PASSING_CODES = new Set([18, 19, 20, 25]);
// A call the page's bridge or native code refuses for its arguments.
// A held text native code let go is not coming back either.
const REFUSED_CALL = /too large to send|cannot be sent as JSON|nested deeper than|invalid args|held text gone/;
// Errors of the file system that pass once the folder has space or can be
// written again: EPERM, ENOENT, EIO, EACCES, ENOSPC, EROFS, EDQUOT.
const PASSING_OS_ERRORS = new Set([1, 2, 5, 13, 28, 30, 122]);
// Too many open files, in the program or the system: they may close soon.
const MAY_PASS_OS_ERRORS = new Set([23, 24]);

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/**
 * Whether a failed read or write of a copy may pass when tried again: a lock,
 * a full or read-only folder pass; a value over a bound or one a check
 * refuses never does; anything else is of no known kind.
 */
export function failureOutlook(error: unknown, stage: 'read' | 'write'): 'passes' | 'never' | 'unknown' {
  const text = messageOf(error);
  if (stage === 'read') {
    // A read gives the same again, except where it writes to the data folder (an image).
    const os = /\(os error (\d+)\)/.exec(text);
    if (os && MAY_PASS_OS_ERRORS.has(Number(os[1]))) return 'unknown';
    return os && PASSING_OS_ERRORS.has(Number(os[1])) ? 'passes' : 'never';
  }
  if (REFUSED_CALL.test(text)) return 'never';
  const code = /\(code: (\d+)\)/.exec(text);
  if (code && NEVER_PASSING_CODES.has(Number(code[1]) & 0xff)) return 'never';
  // A disk I/O error is how some full disks answer.
  if (code && (Number(code[1]) & 0xff) === 10) return 'passes';
  return storeFault(error) === 'other' ? 'unknown' : 'passes';
}

export interface WriteFault {
  fault: StoreFault;
  /** The database file the history is written to. */
  path: string;
}

export interface SetAside {
  path: string;
  keptAt: string;
}

/** What the user is told of a copy that was given up: enough to know which one it was. */
export interface LostCopy {
  /** The start of its text (a picture: its size, files: their names), on one line. */
  start: string;
  kind: EntryType;
  /** When it was copied, as the list shows times. */
  time: string;
}

/** Copies given up that the panel names; older ones are only counted. */
export const LOST_NAMED = 20;
const LOST_START_CHARS = 80;

/** How the panel names a given-up copy. */
export function lostCopy(entry: ReadEntry, copied: Date): LostCopy {
  const text = entry.group === 'image' ? `${entry.width ?? '?'}×${entry.height ?? '?'}` : entry.search || entry.value;
  const start = Array.from(text.slice(0, LOST_START_CHARS * 2).replace(/\s+/g, ' ').trim()).slice(0, LOST_START_CHARS).join('');
  return { start, kind: entry.type, time: formatDate(copied) };
}

export const historyHealth = proxy<{
  writeFault: WriteFault | null;
  setAside: SetAside | null;
  failedWrites: number;
  /** Copies given up since the page started: they could never be written. */
  givenUp: number;
  /** The last of them, newest last, as the panel names them. */
  lost: LostCopy[];
  /** Copies native code let go past its bound, as it last counted them. */
  letGo: number;
  /** Copies an earlier run left waiting, written to the history at this start. */
  restored: number;
  /** The copies waiting for the history are in memory only: a kill or crash would lose them. */
  memoryOnly: boolean;
}>({
  writeFault: null,
  setAside: null,
  failedWrites: 0,
  givenUp: 0,
  lost: [],
  letGo: 0,
  restored: 0,
  memoryOnly: false,
});

const CAUSES: Record<StoreFault, string> = {
  busy: 'the database is locked by another program',
  full: 'the disk is full',
  readonly: 'the data folder or the database cannot be written',
  damaged: 'the database file is damaged',
  other: 'the database answered with an error',
};

const quiet = () => {};

/** A copy's write failed: the panel says why, and the log hears of each new cause once. */
export function noteWriteFailed(path: string, error: unknown): StoreFault {
  const fault = storeFault(error);
  historyHealth.failedWrites += 1;
  if (historyHealth.writeFault?.fault !== fault || historyHealth.writeFault.path !== path) {
    historyHealth.writeFault = { fault, path };
    const reason = error instanceof Error ? error.message : String(error);
    nativeError(`The clipboard history cannot be written, ${CAUSES[fault]}: ${path} (${reason}); copies wait until it can`).catch(quiet);
  }
  return fault;
}

/** A copy's write succeeded: whatever kept the history from being written has passed. */
export function noteWriteDone(): void {
  if (!historyHealth.writeFault) return;
  const { fault, path } = historyHealth.writeFault;
  nativeInfo(`The clipboard history is written again (${CAUSES[fault]} before: ${path}; ${historyHealth.failedWrites} writes had failed)`).catch(quiet);
  historyHealth.writeFault = null;
  historyHealth.failedWrites = 0;
}

/** A damaged history file was moved aside and a new one made. */
export function noteSetAside(path: string, keptAt: string, why: string): void {
  historyHealth.setAside = { path, keptAt };
  nativeWarn(`The clipboard history file ${path} was damaged (${why}); it is kept as ${keptAt} and a new history was started`).catch(quiet);
}

// A change that holds nothing to read (an owner that offered kinds and gave
// none), or one native code let go, which is counted apart.
const NOTHING_TO_READ = /OSError\(61\)|\(os error 61\)|No data available|No image data in clipboard|is no longer held/;

/** A copy that can never be read or written was let go, so that the copies after it go on. `lost`: what the panel names it by. */
export function noteGivenUp(seq: number | undefined, error: unknown, stage: 'read' | 'write', lost?: LostCopy): void {
  // Every other copy let go is said in the panel, whichever step failed: an
  // image that could not be saved is as lost as a row that was refused.
  if (stage === 'write' || !NOTHING_TO_READ.test(messageOf(error))) {
    historyHealth.givenUp += 1;
    if (lost) historyHealth.lost = [...historyHealth.lost, lost].slice(-LOST_NAMED);
  }
  const what = stage === 'read' ? 'could not be read' : 'can never be written to the history';
  nativeError(`Clipboard change ${seq ?? '(unnumbered)'} ${what} and was let go: ${messageOf(error)}`).catch(quiet);
}

/** Native code let copies go past its bound before the history stored them. */
export function noteLetGo(dropped: number): void {
  if (dropped <= historyHealth.letGo) return;
  const more = dropped - historyHealth.letGo;
  historyHealth.letGo = dropped;
  nativeWarn(`${more} clipboard change(s) were let go before the history could store them (${dropped} since the start)`).catch(quiet);
}

/** The copies an earlier run left waiting on disk are taken up, in order. */
export function noteRestored(count: number): void {
  historyHealth.restored += count;
  nativeInfo(`${count} clipboard change(s) left waiting by the last run are in the history now`).catch(quiet);
}

/** Whether the copies waiting for the history are in memory only, as native code says each time. */
export function noteMemoryOnly(memoryOnly: boolean): void {
  if (historyHealth.memoryOnly === memoryOnly) return;
  historyHealth.memoryOnly = memoryOnly;
  if (memoryOnly) nativeWarn('The copies waiting for the clipboard history cannot be kept on disk; they are held in memory only').catch(quiet);
  else nativeInfo('The copies waiting for the clipboard history are kept on disk again').catch(quiet);
}
