// Writing the history: new rows fitted to one call, the insert queue that
// writes the rows of a burst together, updates, and indexing long texts
// behind the inserts.
import type { HeldText } from '../platform/core';
import type { SqlValue } from '../platform/sql';
import { randomText } from '../platform/random';
import { failureOutlook, noteWriteDone, noteWriteFailed } from './historyHealth';
import { logger } from '../shell/common/logger';
import { getDatabasePath } from '../shell/common/paths';
import { columnName, executeSql, HISTORY_COLUMNS, tableName, toColumns, whenOpened } from './historyDb';
import { indexedLater } from './historySearch';
import type { HistoryEntry } from './rowCheck';

const ID_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-';

/** 21 random characters of a 64-letter alphabet. */
export function newId(size = 21): string {
  return randomText(size, ID_ALPHABET);
}

declare const __MAX_CALL_MB__: number;

/** Characters and members one page call may hold: a build setting (TERVOX_MAX_CALL_MB). */
export const MAX_CALL_SIZE = (typeof __MAX_CALL_MB__ === 'number' ? __MAX_CALL_MB__ : 48) * 2 ** 20;

// An insert's call holds the row's texts and, beside them, its statement,
// the database's name and the short columns: far less than this.
const CALL_ROOM = 64 * 1024;

/** The most of a row's texts one insert can carry, in UTF-16 units. */
export const ROW_TEXT_LIMIT = MAX_CALL_SIZE - CALL_ROOM;

// A call's JSON text may be twice as long as its characters: a text of
// control characters, each written out as "\u0001", would be refused though
// its characters fit. A text's weight is the larger of its units and half
// its written length, so texts whose weights fit the limit pass both bounds.
const writtenUnits = (code: number) =>
  code >= 0x20 ? (code === 0x22 || code === 0x5c ? 2 : 1) : code === 8 || code === 9 || code === 10 || code === 12 || code === 13 ? 2 : 6;

/** Units of `text` (from the start) within weight `room`, and the weight they have. */
function measure(text: string, room: number): { units: number; weight: number } {
  let written = 0;
  let units = 0;
  for (; units < text.length; units += 1) {
    const next = written + writtenUnits(text.charCodeAt(units));
    if (Math.max(units + 1, next / 2) > room) break;
    written = next;
  }
  return { units, weight: Math.max(units, written / 2) };
}

const weightOf = (text: string) => measure(text, Infinity).weight;

/** The longest start of `text` within weight `room`, never ending inside a surrogate pair. */
function startWithin(text: string, room: number): string {
  // Written out, no unit takes more than six: nothing to count below this.
  if (text.length * 3 <= room) return text;
  const { units } = measure(text, room);
  if (units >= text.length) return text;
  const code = units > 0 ? text.charCodeAt(units - 1) : 0;
  return text.slice(0, code >= 0xd800 && code <= 0xdbff ? units - 1 : units);
}

/**
 * A text entry whose texts one insert cannot carry keeps their start, its
 * count (the whole copy's) and the subtype "cut", which the card shows:
 * refused whole, the copy would never become a row. A plain text is its own
 * search text and is sent once; rich text sends both.
 */
export function fitRow<T extends Pick<HistoryEntry, 'group' | 'value' | 'search'> & { subtype?: HistoryEntry['subtype']; kept?: HistoryEntry['kept'] }>(
  entry: T,
  limit = ROW_TEXT_LIMIT,
): T {
  if (entry.group !== 'text') return entry;
  const { value, search } = entry;
  if (value === search) {
    const start = startWithin(value, limit);
    if (start.length === value.length) return entry;
    return { ...entry, value: start, search: start, subtype: 'cut', kept: start.length };
  }
  if ((value.length + search.length) * 3 <= limit) return entry;
  const valueWeight = weightOf(value);
  if (valueWeight + weightOf(search) <= limit) return entry;
  const keptSearch = startWithin(search, Math.max(Math.floor(limit / 2), limit - valueWeight));
  return { ...entry, value: startWithin(value, limit - weightOf(keptSearch)), search: keptSearch, subtype: 'cut', kept: keptSearch.length };
}

/**
 * Numbered marks for `values` that name a repeated value by the number of its
 * first place, and the values without the repeats: a copied text is both the
 * value and the search text of its entry, and is sent once.
 */
export function bindOnce(values: SqlValue[]): { marks: string[]; values: SqlValue[] } {
  const places = new Map<SqlValue, number>();
  const distinct: SqlValue[] = [];
  const marks = values.map((value) => {
    let place = places.get(value);
    if (place === undefined) {
      place = distinct.push(value);
      places.set(value, place);
    }
    return `?${place}`;
  });
  return { marks, values: distinct };
}

/** Rows one insert statement makes at most: SQLite binds at most 32766 values. */
export const INSERT_BATCH_ROWS = 500;

interface PendingInsert {
  fields: Record<string, unknown>;
  size: number;
  resolve: () => void;
  reject: (error: unknown) => void;
}

// A held text counts as nothing: native code puts it in place, past the call's bound.
const textSize = (fields: Record<string, unknown>) =>
  Object.values(fields).reduce<number>((n, v) => n + (typeof v === 'string' ? v.length : 1), 0);

/**
 * One statement for `rows`: the columns any of them holds, NULL where one
 * holds none (as a column left out of an insert is), each distinct value once.
 */
export function batchInsert(table: string, rows: Array<Record<string, unknown>>): { query: string; values: SqlValue[] } {
  const columns = HISTORY_COLUMNS.filter((c) => rows.some((r) => r[c] !== null && r[c] !== undefined));
  const all: SqlValue[] = [];
  for (const row of rows) {
    const { keys, values } = toColumns(row);
    const of = new Map(keys.map((k, i) => [k, values[i]]));
    for (const c of columns) all.push(of.get(columnName(c)) ?? null);
  }
  const { marks, values } = bindOnce(all);
  const tuples: string[] = [];
  for (let i = 0; i < marks.length; i += columns.length) tuples.push(`(${marks.slice(i, i + columns.length).join(', ')})`);
  const names = columns.map(columnName);
  return { query: `INSERT INTO ${tableName(table)} (${names.join(', ')}) VALUES ${tuples.join(', ')};`, values };
}

// Statements run on a pool of native workers: one insert statement at a
// time keeps the rows in the order of the copies. The rows that came while
// one ran go together in the next, one transaction for many: a burst of
// copies is written a thousand rows a second or more, where a row a
// statement managed 45-90.
const pendingInserts: PendingInsert[] = [];
let inserting = false;
// Callers of indexLongTexts, answered once the rows written before them are indexed.
const indexWaiters: Array<() => void> = [];

function nextBatch(): PendingInsert[] {
  const batch: PendingInsert[] = [];
  let size = 0;
  while (pendingInserts.length > 0 && batch.length < INSERT_BATCH_ROWS) {
    const next = pendingInserts[0];
    // A call carries at most the call bound; a row alone always goes (fitRow keeps it under).
    if (batch.length > 0 && size + next.size > ROW_TEXT_LIMIT) break;
    size += next.size;
    batch.push(pendingInserts.shift()!);
  }
  return batch;
}

/** Writes `batch`; answers the failure that holds the rows behind it, or null. */
async function runBatch(table: string, batch: PendingInsert[]): Promise<unknown> {
  const { query, values } = batchInsert(
    table,
    batch.map((p) => p.fields),
  );
  try {
    await executeSql(query, values);
  } catch (error) {
    const outlook = failureOutlook(error, 'write');
    if (outlook === 'never' && batch.length > 1) {
      // One row the history refuses must not take the others with it.
      for (let n = 0; n < batch.length; n += 1) {
        const holding = await runBatch(table, [batch[n]]);
        if (holding !== null) {
          for (const row of batch.slice(n + 1)) row.reject(holding);
          return holding;
        }
      }
      return null;
    }
    for (const row of batch) row.reject(error);
    return outlook === 'never' ? null : error;
  }
  for (const row of batch) row.resolve();
  return null;
}

async function runInserts(table: string): Promise<void> {
  if (inserting) return;
  inserting = true;
  try {
    for (;;) {
      for (let batch = nextBatch(); batch.length > 0; batch = nextBatch()) {
        const holding = await runBatch(table, batch);
        // The rows queued behind are not tried before the held ones: the
        // copies keep their order, and their writer takes them all up again.
        if (holding !== null) for (const row of pendingInserts.splice(0)) row.reject(holding);
      }
      if (indexWaiters.length === 0) break;
      // Long texts are indexed once no insert waits: no copy's commit waits for them.
      const waiters = indexWaiters.splice(0);
      await executeSql('DELETE FROM history_fts_pending;').catch((error: unknown) =>
        logger.warn('Indexing long texts for the search failed:', error),
      );
      for (const done of waiters) done();
    }
  } finally {
    inserting = false;
  }
}

/**
 * Stores a new row. A failure is the caller's to handle (the copy waits and
 * is written again); the panel and the log hear why writes fail. Rows that
 * come while another insert runs are written together after it.
 */
export async function insertHistory(table: string, entry: Partial<HistoryEntry> & { whole?: HeldText }): Promise<void> {
  // A long text read by its start is written whole: native code puts it in place of `whole`.
  const { whole, ...row } = entry;
  const fields = (whole ? { ...row, value: whole, search: whole } : row) as Record<string, unknown>;
  try {
    await new Promise<void>((resolve, reject) => {
      pendingInserts.push({ fields, size: textSize(fields), resolve, reject });
      // After the caller's turn: the rows it hands on together share a statement.
      void Promise.resolve(tableName(table)).then(runInserts);
    });
  } catch (error) {
    // One that can never be written is the caller's to give up; it says
    // nothing of the copies after it.
    if (failureOutlook(error, 'write') !== 'never') noteWriteFailed(await getDatabasePath().catch(() => ''), error);
    throw error;
  }
  noteWriteDone();
  if (indexedLater(entry)) void indexLongTexts();
}

export async function updateHistory(table: string, fields: Partial<HistoryEntry> & { id: string }): Promise<void> {
  const { id, ...rest } = fields;
  const { keys, values } = toColumns(rest);
  if (keys.length === 0) return;
  const set = keys.map((k) => `${k} = ?`).join(', ');
  await executeSql(`UPDATE ${tableName(table)} SET ${set} WHERE id = ?;`, [...values, id]);
  if (indexedLater(rest)) void indexLongTexts();
}

/**
 * Indexes the long rows written since the last time. One statement, behind
 * the inserts waiting, so it holds up no copy's commit; when it fails the
 * rows stay noted, found by every search, and the next call tries again.
 */
export function indexLongTexts(): Promise<void> {
  return new Promise<void>((resolve) => {
    indexWaiters.push(resolve);
    void Promise.resolve('history').then(runInserts);
  });
}


// Long rows noted before a stop, or written by another program.
whenOpened(() => void indexLongTexts());
