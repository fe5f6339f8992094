// The history database: the `history` table, its page query, writes and the
// row limit. Every value is bound; column names only ever come from the fixed
// column list below, never from the keys of an object as given.
import * as sql from '../platform/sql';
import type { SqlValue } from '../platform/sql';
import { randomText } from '../platform/random';
import { exists, remove } from '../platform/fs';
import { isDir } from '../platform/fsInfo';
import { failureOutlook, historyHealth, noteSetAside, noteWriteDone, noteWriteFailed, storeFault } from './historyHealth';
import { logger } from '../shell/common/logger';
import { getDatabasePath, getImagesDir } from '../shell/common/paths';
import { pathSeparator } from '../platform/core';
import { toEntry, type HistoryEntry } from './rowCheck';
import { CARD_TEXT_LIMIT } from './format';
import { RICH_TEXT_LIMIT } from './richText';
import type { EntryGroup, EntryType, TextSubtype } from './entry';

export type { EntryType, EntryGroup, TextSubtype } from './entry';

export type { HistoryEntry } from './rowCheck';

export const HISTORY_COLUMNS = [
  'id',
  'type',
  'group',
  'value',
  'search',
  'count',
  'width',
  'height',
  'favorite',
  'createTime',
  'note',
  'subtype',
] as const;
export type HistoryColumn = (typeof HISTORY_COLUMNS)[number];

const TABLES = new Set(['history']);

function tableName(table: string): string {
  if (!TABLES.has(table)) throw new Error(`unknown table: ${table}`);
  return table;
}

const ID_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-';

/** 21 random characters of a 64-letter alphabet. */
export function newId(size = 21): string {
  return randomText(size, ID_ALPHABET);
}

export type Row = Record<string, unknown>;

/** This page's connection to the history; a new one each time it is opened. */
interface OpenHistory {
  db: string;
}

let historyDb: OpenHistory | null = null;
let opening: Promise<void> | null = null;
let settingAside: Promise<void> | null = null;

/** Forgets the connection; for tests, which open a fresh database each time. */
export function resetHistoryDb(): void {
  historyDb = null;
  opening = null;
  settingAside = null;
}

// The columns as the table declares them; a table made by an older version
// gets the ones it lacks with these types and defaults.
const COLUMN_DEFINITIONS: Record<HistoryColumn, string> = {
  id: 'TEXT PRIMARY KEY',
  type: 'TEXT',
  group: 'TEXT',
  value: 'TEXT',
  search: 'TEXT',
  count: 'INTEGER',
  width: 'INTEGER',
  height: 'INTEGER',
  favorite: 'INTEGER DEFAULT 0',
  createTime: 'TEXT',
  note: 'TEXT',
  subtype: 'TEXT',
};
const columnName = (column: HistoryColumn) => (column === 'group' ? '[group]' : column);

const CREATE_HISTORY = `CREATE TABLE IF NOT EXISTS history (${HISTORY_COLUMNS.map((c) => `${columnName(c)} ${COLUMN_DEFINITIONS[c]}`).join(', ')});`;

/**
 * Opens the database and makes what is missing. Until that has all worked
 * the database counts as closed, so the next call tries again: a disk full
 * or read-only at start must not leave the tables unmade until a restart.
 * A damaged file is set aside and a new one made in its place.
 */
export async function openDatabase(): Promise<void> {
  // Callers wait until the tables exist, not only until the file is loaded.
  if (opening) return opening;
  if (historyDb) return;
  opening = (async () => {
    try {
      const path = await getDatabasePath();
      const url = `sqlite:${path}`;
      watchSetAside(path);
      try {
        historyDb = { db: await openTables(url, path) };
      } catch (error) {
        const why = await damageOf(url, path, error);
        if (!why) throw error;
        noteSetAside(path, await sql.setAside(url, { foreign: error instanceof ForeignHistoryTable }), why);
        historyDb = { db: await openTables(url, path) };
      }
    } finally {
      opening = null;
    }
  })();
  return opening;
}

/** Thrown when the file holds a `history` table that cannot be made this program's. */
class ForeignHistoryTable extends Error {}

/**
 * Adds the columns an older table lacks, keeping its rows. A table without
 * `id` (the key, which cannot be added) or one SQLite will not change (a
 * view) is another program's.
 */
async function completeHistoryTable(db: string, path: string): Promise<void> {
  const columns = new Set((await sql.select<Row>(db, 'PRAGMA table_info(history);', [])).map((c) => c.name));
  const missing = HISTORY_COLUMNS.filter((c) => !columns.has(c));
  if (missing.length === 0) return;
  if (missing.includes('id')) throw new ForeignHistoryTable(`the history table of ${path} lacks the columns ${missing.join(', ')}`);
  for (const column of missing) {
    try {
      await sql.execute(db, `ALTER TABLE history ADD COLUMN ${columnName(column)} ${COLUMN_DEFINITIONS[column]};`, []);
    } catch (error) {
      if (storeFault(error) !== 'other') throw error;
      throw new ForeignHistoryTable(`the history table of ${path} cannot take the column ${column} (${error instanceof Error ? error.message : String(error)})`);
    }
  }
  logger.info(`The history table of ${path} was given the columns ${missing.join(', ')}`);
}

async function openTables(url: string, path: string): Promise<string> {
  const db = await sql.load(url);
  await sql.execute(db, CREATE_HISTORY, []);
  await completeHistoryTable(db, path);
  await sql.execute(db, 'CREATE INDEX IF NOT EXISTS idx_history_createTime ON history (createTime DESC);', []);
  await sql.execute(
    db,
    'CREATE TABLE IF NOT EXISTS api_responses (id TEXT PRIMARY KEY, agentType TEXT NOT NULL, inputContent TEXT NOT NULL, outputContent TEXT NOT NULL, metadata TEXT NOT NULL, createTime TEXT NOT NULL, favorite INTEGER DEFAULT 0, tags TEXT);',
    [],
  );
  await openSearchIndex(db);
  return db;
}

/**
 * Why the file at `path` must be set aside, or null when it must stay: only a
 * folder in its place, another program's table, or damage that SQLite's own
 * check confirms. A lock, a full disk or a read-only folder never counts.
 * The shell checks again before it moves anything.
 */
async function damageOf(url: string, path: string, error: unknown): Promise<string | null> {
  if (error instanceof ForeignHistoryTable) return error.message;
  const fault = storeFault(error);
  if (fault === 'readonly') return (await isDir(path).catch(() => false)) ? 'a folder stands in its place' : null;
  if (fault !== 'damaged') return null;
  try {
    const db = await sql.load(url);
    const [first] = await sql.select<Row>(db, 'PRAGMA quick_check(1);', []);
    return first && Object.values(first)[0] !== 'ok' ? String(Object.values(first)[0]) : null;
  } catch (check) {
    return storeFault(check) === 'damaged' ? String(check instanceof Error ? check.message : check) : null;
  }
}

/**
 * A statement failed on the connection `failedOn`: a file found damaged now
 * is set aside and the next call makes a new one. One check at a time, and
 * only while that connection is still the open one: statements that failed
 * together on the old file must not move the new one. The statement fails
 * either way.
 */
async function checkDamage(error: unknown, failedOn: OpenHistory): Promise<void> {
  if (storeFault(error) !== 'damaged') return;
  while (settingAside) await settingAside;
  if (historyDb !== failedOn || opening) return;
  settingAside = (async () => {
    const path = await getDatabasePath();
    const url = `sqlite:${path}`;
    const why = await damageOf(url, path, error);
    if (!why || historyDb !== failedOn) return;
    historyDb = null;
    noteSetAside(path, await sql.setAside(url), why);
  })().finally(() => {
    settingAside = null;
  });
  return settingAside;
}

let watchingSetAside = false;

/**
 * Another window may set the file aside (the shell closes this page's
 * connection to it then): this page hears of it, opens the new file at its
 * next call, and the panel says where the old one is kept.
 */
function watchSetAside(path: string): void {
  if (watchingSetAside) return;
  watchingSetAside = true;
  void sql.onSetAside(({ file, keptAt }) => {
    // This page's own set-aside was told already, and it opens the new file itself.
    if (file !== path || historyHealth.setAside?.keptAt === keptAt) return;
    if (!opening) historyDb = null;
    historyHealth.setAside = { path, keptAt };
  }).catch((e: unknown) => logger.warn('Cannot hear of a history file set aside by another window:', e));
}

// The search index: every trigram of `search` and `note`, without positions
// (a phrase is checked with LIKE on the few rows the trigrams leave), so a
// keystroke never reads the long texts that cannot match. Two padding
// characters give every character of a text a trigram that starts with it,
// which answers searches of one or two characters from the term list.
// Triggers keep it in step with every statement that writes the table,
// whoever runs it.
//
// The trigrams of a megabyte take SQLite some 20-50 ms, which a copy should
// not wait for: a row whose texts are longer than INDEX_LATER_CHARS is only
// noted in history_fts_pending, and indexed by a statement of its own after
// its commit (indexLongTexts). Until then every search reads it whole, so it
// is found as any other row. Deleting a noted row indexes it, which is the
// one way rows enter the index; a row that is gone by then gives nothing.
const PAD = 'char(1, 1)';
export const INDEX_LATER_CHARS = 16384;
const pending = (row: string) => `EXISTS (SELECT 1 FROM history_fts_pending WHERE rowid = ${row}.rowid)`;
const isLong = (row: string) => `coalesce(length(${row}.search), 0) + coalesce(length(${row}.note), 0) > ${INDEX_LATER_CHARS}`;
const unindexOld = `INSERT INTO history_fts (history_fts, rowid, search, note) SELECT 'delete', old.rowid, old.search || ${PAD}, old.note || ${PAD} WHERE NOT ${pending('old')};`;
// Noted, then at once indexed unless long.
const indexNew = `INSERT OR IGNORE INTO history_fts_pending (rowid) VALUES (new.rowid); DELETE FROM history_fts_pending WHERE rowid = new.rowid AND NOT (${isLong('new')});`;
const SEARCH_INDEX = [
  "CREATE VIRTUAL TABLE IF NOT EXISTS history_fts USING fts5(search, note, content='history', tokenize='trigram case_sensitive 1', detail=none);",
  'CREATE TABLE IF NOT EXISTS history_fts_pending (rowid INTEGER PRIMARY KEY);',
  `CREATE TRIGGER IF NOT EXISTS history_fts_pending_done AFTER DELETE ON history_fts_pending BEGIN INSERT INTO history_fts (rowid, search, note) SELECT rowid, search || ${PAD}, note || ${PAD} FROM history WHERE rowid = old.rowid; END;`,
  `CREATE TRIGGER IF NOT EXISTS history_search_insert AFTER INSERT ON history BEGIN ${indexNew} END;`,
  `CREATE TRIGGER IF NOT EXISTS history_search_delete AFTER DELETE ON history BEGIN ${unindexOld} DELETE FROM history_fts_pending WHERE rowid = old.rowid; END;`,
  `CREATE TRIGGER IF NOT EXISTS history_search_update AFTER UPDATE OF search, note ON history BEGIN ${unindexOld} ${indexNew} END;`,
];
// The triggers of databases made before long texts were indexed later.
const OLD_TRIGGERS = ['history_fts_insert', 'history_fts_delete', 'history_fts_update'];

/** Creates the search index, filling it from the rows of an older database. */
async function openSearchIndex(db: string): Promise<void> {
  const names = new Set(
    (await sql.select<Row>(db, "SELECT name FROM sqlite_master WHERE name IN ('history_fts', 'history_search_insert');", [])).map((r) => r.name),
  );
  if (!names.has('history_search_insert')) {
    // Made before the index or before long texts waited for it: the triggers
    // change in one transaction, so no write meets none of them.
    await sql.execute(db, 'BEGIN IMMEDIATE;', []);
    try {
      for (const name of OLD_TRIGGERS) await sql.execute(db, `DROP TRIGGER IF EXISTS ${name};`, []);
      for (const statement of SEARCH_INDEX) await sql.execute(db, statement, []);
      if (!names.has('history_fts')) {
        await sql.execute(db, `INSERT INTO history_fts (rowid, search, note) SELECT rowid, search || ${PAD}, note || ${PAD} FROM history;`, []);
      }
      await sql.execute(db, 'COMMIT;', []);
    } catch (error) {
      await sql.execute(db, 'ROLLBACK;', []).catch(() => undefined);
      throw error;
    }
  }
  // The term list is per connection and costs nothing to declare.
  await sql.execute(db, 'CREATE VIRTUAL TABLE IF NOT EXISTS temp.history_fts_terms USING fts5vocab(main, history_fts, instance);', []);
  // Long rows noted before a stop, or written by another program.
  void indexLongTexts();
}

/** Whether a write of these texts leaves its row for indexLongTexts (UTF-16 units are never fewer than characters). */
export function indexedLater(entry: { search?: unknown; note?: unknown }): boolean {
  const size = (v: unknown) => (typeof v === 'string' ? v.length : 0);
  return size(entry.search) + size(entry.note) > INDEX_LATER_CHARS;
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

/**
 * Column names and bound values of the fields of `fields` that are history
 * columns and hold a value; anything else is left out.
 */
export function toColumns(fields: Record<string, unknown>): { keys: string[]; values: SqlValue[] } {
  const keys: string[] = [];
  const values: SqlValue[] = [];
  for (const [field, value] of Object.entries(fields)) {
    if (value === null || value === undefined) continue;
    if (!(HISTORY_COLUMNS as readonly string[]).includes(field)) continue;
    keys.push(field === 'group' ? '[group]' : field);
    values.push(value === true ? 1 : value === false ? 0 : (value as SqlValue));
  }
  return { keys, values };
}

export async function executeSql(query: string, params: SqlValue[] = []): Promise<Row[] | undefined> {
  try {
    return await runStatement(query, params);
  } catch (error) {
    // Another window set the file aside and the shell closed this page's
    // connection: the statement never ran, so it runs once more on the new file.
    if (!isNotLoaded(error)) throw error;
    return runStatement(query, params);
  }
}

const isNotLoaded = (error: unknown) => / not loaded$/.test(error instanceof Error ? error.message : String(error));

async function runStatement(query: string, params: SqlValue[]): Promise<Row[] | undefined> {
  // Once open, the call goes out in the caller's own turn.
  if (!historyDb || opening) await openDatabase();
  const open = historyDb as OpenHistory;
  try {
    if (query.startsWith('SELECT') || query.startsWith('PRAGMA')) {
      return await sql.select<Row>(open.db, query, params);
    }
    await sql.execute(open.db, query, params);
    return undefined;
  } catch (error) {
    if (historyDb === open && !opening) {
      if (isNotLoaded(error)) {
        historyDb = null;
      } else if (storeFault(error) === 'readonly') {
        // A file met read-only stays open read-only, even once its folder can
        // be written again: the next call opens it anew.
        historyDb = null;
        void sql.close(open.db).catch(() => undefined);
      }
    }
    await checkDamage(error, open).catch((e: unknown) => logger.error('Error setting a damaged history file aside:', e));
    throw error;
  }
}

export interface SelectOptions {
  limit?: number;
  offset?: number;
  [field: string]: unknown;
}

/** `text` with only the ASCII letters lowered: the case rule of LIKE. */
function lowerAscii(text: string): string {
  return text.replace(/[A-Z]+/g, (m) => m.toLowerCase());
}

/** Every spelling of `text` that LIKE takes for it: ASCII letters in either case. */
function caseVariants(text: string): string[] {
  let variants = [''];
  for (const ch of text) {
    const forms = /[A-Za-z]/.test(ch) ? [ch.toLowerCase(), ch.toUpperCase()] : [ch];
    variants = variants.flatMap((v) => forms.map((f) => v + f));
  }
  return variants;
}

/** The LIKE pattern that finds `text` literally anywhere, a backslash being its escape. */
export function likePattern(text: string): string {
  return `%${text.replace(/[\\%_]/g, (c) => `\\${c}`)}%`;
}

/**
 * Whether a loaded or new entry matches a search text: the same rule as the
 * search query (literal, ASCII letters in either case, text or note).
 */
export function matchesSearch(entry: { search?: unknown; note?: unknown }, text: string): boolean {
  if (text.includes('\0')) return false;
  const needle = lowerAscii(text);
  return [entry.search, entry.note].some((v) => typeof v === 'string' && lowerAscii(v).includes(needle));
}

// A long search text narrows the candidates enough with its first trigrams;
// the LIKE after them keeps the answer exact.
const MAX_TRIGRAMS = 12;
const ftsString = (s: string) => `"${s.replace(/"/g, '""')}"`;
// Long rows the index has yet to take: read whole by the LIKE.
const NOT_INDEXED = 'SELECT rowid FROM history_fts_pending';

/**
 * The search condition: the rows the index leaves for the text, then LIKE on
 * those alone. SQLite's LIKE ends a pattern at NUL, so a text holding one
 * matches nothing rather than something else.
 */
export function searchCondition(text: string): { condition: string; values: SqlValue[] } {
  if (text.includes('\0')) return { condition: '0', values: [] };
  const chars = [...text];
  const values: SqlValue[] = [];
  let candidates: string;
  if (chars.length >= 3) {
    const trigrams = [...new Set(chars.slice(2).map((_, i) => chars.slice(i, i + 3).join('')))].slice(0, MAX_TRIGRAMS);
    const match = trigrams.map((t) => `(${caseVariants(t).map(ftsString).join(' OR ')})`).join(' AND ');
    candidates = `SELECT rowid FROM history_fts WHERE history_fts MATCH ? UNION ${NOT_INDEXED}`;
    values.push(match);
  } else {
    // Terms that start with the text: every place of it, the padding taking the last two.
    candidates = caseVariants(text)
      .map((v) => {
        values.push(v, `${v}\u{10FFFF}`);
        return 'SELECT doc FROM history_fts_terms WHERE term >= ? AND term < ?';
      })
      .concat(NOT_INDEXED)
      .join(' UNION ');
  }
  const pattern = likePattern(text);
  values.push(pattern, pattern);
  return { condition: `rowid IN (${candidates}) AND (search LIKE ? ESCAPE '\\' OR note LIKE ? ESCAPE '\\')`, values };
}

/** The condition text and values of the filters, in their order. */
export function filterConditions(filters: Record<string, unknown>): { conditions: string[]; values: SqlValue[] } {
  const { keys, values: raw } = toColumns(filters);
  const conditions: string[] = [];
  const values: SqlValue[] = [];
  keys.forEach((key, i) => {
    if (key === 'search') {
      const search = searchCondition(String(raw[i]));
      conditions.push(search.condition);
      values.push(...search.values);
    } else {
      conditions.push(`${key} = ?`);
      values.push(raw[i]);
    }
  });
  return { conditions, values };
}

/**
 * How much of a text row the list keeps, in characters: what its card can
 * show (plain text is cut for the card at the first, rich text converted
 * from the second). A character is one or two JavaScript units, so the card
 * shows the same of the start as it would of the whole value.
 */
export const PREVIEW_CHARS = { text: CARD_TEXT_LIMIT, rich: RICH_TEXT_LIMIT } as const;

const isTextType = (type: unknown) => type === 'text' || type === 'rtf' || type === 'html';

// One character more than is kept tells that the stored text goes on; a
// length() would read each megabyte again.
const readLength = `CASE type WHEN 'text' THEN ${PREVIEW_CHARS.text + 1} ELSE ${PREVIEW_CHARS.rich + 1} END`;
const startOf = (column: string) => `CASE WHEN type IN ('text', 'rtf', 'html') THEN substr(${column}, 1, ${readLength}) ELSE ${column} END AS ${column}`;

// A search that matches a megabyte row hands the list its start only; the
// whole value is read by id when it is used (wholeEntry).
const LIST_COLUMNS = ['id', 'type', '[group]', startOf('value'), startOf('search'), 'count', 'width', 'height', 'favorite', 'createTime', 'note', 'subtype'].join(', ');

/** The first `limit` characters of `text` (a surrogate pair is one), and whether it had more. */
export function firstChars(text: string, limit: number): { text: string; cut: boolean } {
  if (text.length <= limit) return { text, cut: false };
  let end = 0;
  for (let n = 0; n < limit && end < text.length; n += 1) {
    const unit = text.charCodeAt(end);
    const next = text.charCodeAt(end + 1);
    end += unit >= 0xd800 && unit <= 0xdbff && next >= 0xdc00 && next <= 0xdfff ? 2 : 1;
  }
  return end >= text.length ? { text, cut: false } : { text: text.slice(0, end), cut: true };
}

/** A listed row with its texts cut to what a card keeps, marked partial when they were longer. */
function listedRow(row: Row): Row {
  if (!isTextType(row.type)) return row;
  const limit = row.type === 'text' ? PREVIEW_CHARS.text : PREVIEW_CHARS.rich;
  let partial = false;
  const cut = (v: unknown) => {
    if (typeof v !== 'string') return v;
    const start = firstChars(v, limit);
    partial ||= start.cut;
    return start.text;
  };
  const value = cut(row.value);
  const search = cut(row.search);
  return partial ? { ...row, value, search, partial } : row;
}

/**
 * A new entry as the list keeps it: like a listed row, only the start of a
 * long text. The list outlives every copy made while the panel runs; holding
 * their whole texts, it grew by every megabyte copied.
 */
export const listedEntry = <T extends HistoryEntry>(entry: T): T => listedRow(entry as unknown as Row) as unknown as T;

export function buildSelectHistory(table: string, options: SelectOptions = {}): { query: string; values: SqlValue[] } {
  const { limit, offset, ...filters } = options;
  const { conditions, values } = filterConditions(filters);
  let query = `SELECT ${LIST_COLUMNS} FROM ${tableName(table)} INDEXED BY idx_history_createTime`;
  if (conditions.length) query += ` WHERE ${conditions.join(' AND ')}`;
  // Times have whole seconds: the row id keeps same-second entries in the order they were stored.
  query += ' ORDER BY createTime DESC, rowid DESC';
  if (limit) {
    query += ' LIMIT ?';
    values.push(Number(limit));
  }
  if (offset) {
    // SQLite has no OFFSET without LIMIT; -1 means no limit.
    if (!limit) {
      query += ' LIMIT -1';
    }
    query += ' OFFSET ?';
    values.push(Number(offset));
  }
  return { query, values };
}

export async function selectHistory(table: string, options: SelectOptions = {}): Promise<HistoryEntry[]> {
  const { query, values } = buildSelectHistory(table, options);
  return ((await executeSql(query, values)) ?? []).map((row, i) => toEntry(listedRow(row), i));
}

/**
 * The entry with its whole value and search text: a listed entry may hold
 * only their start. Read at the moment of use, so the list never keeps a
 * megabyte for a card.
 */
export async function wholeEntry<T extends Pick<HistoryEntry, 'id' | 'value' | 'search' | 'partial'>>(entry: T): Promise<T> {
  if (!entry.partial) return entry;
  const rows = await executeSql('SELECT value, search FROM history WHERE id = ?;', [entry.id]);
  const row = rows?.[0];
  if (!row || typeof row.value !== 'string') throw new Error('the entry is no longer in the history');
  const { partial: _, ...rest } = entry;
  return { ...rest, value: row.value, search: typeof row.search === 'string' ? row.search : '' } as T;
}

/** Of the rows `ids`, those whose whole value is `value`. */
export async function storedWithValue(ids: string[], value: string): Promise<Set<string>> {
  if (ids.length === 0) return new Set();
  const marks = ids.map(() => '?').join(', ');
  const rows = (await executeSql(`SELECT id FROM history WHERE id IN (${marks}) AND value = ?;`, [...ids, value])) ?? [];
  return new Set(rows.map((r) => String(r.id)));
}

declare const __MAX_CALL_MB__: number;

/** Characters and members one page call may hold: a build setting (TERVOX_MAX_CALL_MB). */
export const MAX_CALL_SIZE = (typeof __MAX_CALL_MB__ === 'number' ? __MAX_CALL_MB__ : 48) * 2 ** 20;

// An insert's call holds the row's texts and, beside them, its statement,
// the database's name and the short columns: far less than this.
const CALL_ROOM = 64 * 1024;

/** The most of a row's texts one insert can carry, in UTF-16 units. */
export const ROW_TEXT_LIMIT = MAX_CALL_SIZE - CALL_ROOM;

/** The first `units` UTF-16 units of `text`, never ending inside a surrogate pair. */
function startUnits(text: string, units: number): string {
  if (text.length <= units) return text;
  const code = text.charCodeAt(units - 1);
  return text.slice(0, code >= 0xd800 && code <= 0xdbff ? units - 1 : units);
}

/**
 * A text entry whose texts one insert cannot carry keeps their start, its
 * count (the whole copy's) and the subtype "cut", which the card shows:
 * refused whole, the copy would never become a row. A plain text is its own
 * search text and is sent once; rich text sends both.
 */
export function fitRow<T extends Pick<HistoryEntry, 'group' | 'value' | 'search'> & { subtype?: HistoryEntry['subtype'] }>(
  entry: T,
  limit = ROW_TEXT_LIMIT,
): T {
  if (entry.group !== 'text') return entry;
  const { value, search } = entry;
  if (value === search) {
    if (value.length <= limit) return entry;
    const start = startUnits(value, limit);
    return { ...entry, value: start, search: start, subtype: 'cut' };
  }
  if (value.length + search.length <= limit) return entry;
  const searchRoom = Math.max(Math.floor(limit / 2), limit - value.length);
  const keptSearch = startUnits(search, searchRoom);
  return { ...entry, value: startUnits(value, limit - keptSearch.length), search: keptSearch, subtype: 'cut' };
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
    for (const c of columns) all.push(of.get(c === 'group' ? '[group]' : c) ?? null);
  }
  const { marks, values } = bindOnce(all);
  const tuples: string[] = [];
  for (let i = 0; i < marks.length; i += columns.length) tuples.push(`(${marks.slice(i, i + columns.length).join(', ')})`);
  const names = columns.map((c) => (c === 'group' ? '[group]' : c));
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
export async function insertHistory(table: string, entry: Partial<HistoryEntry>): Promise<void> {
  const fields = entry as Record<string, unknown>;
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
 * The stored image's file inside the images folder, or null when the value
 * is anything but a plain file name there: a stored value never leads
 * outside that folder.
 */
export function imageFilePath(value: unknown): string | null {
  if (typeof value !== 'string' || value === '') return null;
  const dir = getImagesDir();
  const sep = pathSeparator();
  let name = value;
  if (name.startsWith(dir + sep)) name = name.slice(dir.length + sep.length);
  if (name === '' || name === '.' || name === '..') return null;
  if (/[\\/\0]/.test(name) || /^[A-Za-z]:/.test(name)) return null;
  return `${dir}${sep}${name}`;
}

/** The stored name of an image entry's file (its value may be the full path). */
function imageFileName(value: string): string | null {
  const path = imageFilePath(value);
  return path ? path.slice(getImagesDir().length + pathSeparator().length) : null;
}

export async function deleteHistory(table: string, entry: Partial<HistoryEntry> & { id: string }): Promise<void> {
  if (entry.missingId) {
    await executeSql(`DELETE FROM ${tableName(table)} WHERE id IS NULL OR id = '';`);
    return;
  }
  await executeSql(`DELETE FROM ${tableName(table)} WHERE id = ?;`, [entry.id]);
  if (entry.type !== 'image' || !entry.value) return;
  await removeUnusedImage(tableName(table), entry.value);
}

/** Removes the file of a deleted image entry unless another row still shows it. */
async function removeUnusedImage(table: string, value: string): Promise<void> {
  const name = imageFileName(value);
  const path = name ? imageFilePath(name) : null;
  if (!name || !path) {
    logger.warn('Refused to remove an image outside the images folder', { value });
    return;
  }
  // Two copies of one picture share one file: keep it while a row uses it.
  const users = await executeSql(
    `SELECT COUNT(*) as total FROM ${table} WHERE type = 'image' AND (value = ? OR value = ?);`,
    [name, path],
  );
  if (Number(users?.[0]?.total ?? 0) > 0) return;
  if (await exists(path)) await remove(path);
}

/**
 * Deletes the oldest rows above `limit`, and the image files only they used;
 * answers how many rows were above it.
 */
export async function trimHistory(limit = 100, keepFavorites = true): Promise<number> {
  await openDatabase();
  const rows = await executeSql('SELECT COUNT(*) as total FROM history;');
  const total = Number(rows?.[0]?.total ?? 0);
  if (total <= limit) return 0;
  const excess = total - limit;
  // The excess is counted inside each statement, not taken from the count
  // above: windows that trim at once (every window reloads together after
  // a page crash) would otherwise each delete it, and together delete the
  // whole history.
  const oldest = `SELECT id FROM history INDEXED BY idx_history_createTime${keepFavorites ? ' WHERE favorite = 0' : ''} ORDER BY createTime ASC, rowid ASC LIMIT max(0, (SELECT COUNT(*) FROM history) - ?)`;
  // Only image values are read: a text's value may be a megabyte.
  const images = (await executeSql(`SELECT DISTINCT value FROM history WHERE type = 'image' AND id IN (${oldest});`, [limit])) ?? [];
  await executeSql(`DELETE FROM history WHERE id IN (${oldest});`, [limit]);
  for (const { value } of images) {
    if (typeof value === 'string' && value !== '') await removeUnusedImage('history', value);
  }
  return excess;
}

export async function ensureHistoryIndexes(): Promise<void> {
  await openDatabase();
  const rows = (await executeSql("SELECT name, sql FROM sqlite_master WHERE type='index' AND tbl_name='history';")) ?? [];
  const names = new Map(rows.map((r) => [r.name, String(r.sql ?? '')]));
  if (!names.has('idx_history_createTime')) {
    await executeSql('CREATE INDEX IF NOT EXISTS idx_history_createTime ON history (createTime DESC, favorite, [group]);');
  }
  const search = names.get('idx_history_search');
  if (search !== undefined && search !== SEARCH_KEY_INDEX) await executeSql('DROP INDEX IF EXISTS idx_history_search;');
  if (search !== SEARCH_KEY_INDEX) await executeSql(`${SEARCH_KEY_INDEX};`);
}

// Rows of long texts are left out: each would copy its whole text into the
// index once more (some 20 ms and a megabyte a megabyte), and no query looks
// a long text up by equality.
const SEARCH_KEY_INDEX = `CREATE INDEX idx_history_search ON history (search, note) WHERE coalesce(length(search), 0) + coalesce(length(note), 0) <= ${INDEX_LATER_CHARS}`;
