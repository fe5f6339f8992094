// The history database: the `history` table, its page query, writes and the
// row limit. Every value is bound; column names only ever come from the fixed
// column list below, never from the keys of an object as given.
import * as sql from '../platform/sql';
import { exists, remove } from '../platform/fs';
import { logger } from '../shell/common/logger';
import { getDatabasePath, getImagesDir } from '../shell/common/paths';
import { pathSeparator } from '../platform/core';
import { toEntry } from './rowCheck';

export type EntryType = 'text' | 'rtf' | 'html' | 'image' | 'files';
export type EntryGroup = 'text' | 'image' | 'files';
export type TextSubtype = 'url' | 'email' | 'color' | 'path';

export interface HistoryEntry {
  id: string;
  type: EntryType;
  group: EntryGroup;
  value: string;
  search: string;
  count: number;
  width?: number | null;
  height?: number | null;
  favorite: boolean | number;
  createTime: string;
  note?: string | null;
  subtype?: TextSubtype | null;
  /** Set on a row that does not fit its type: why it cannot be shown. */
  unreadable?: string;
  /** An unreadable row stored without an id; it is deleted by that. */
  missingId?: boolean;
}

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

/** 21 characters, each from a secure random byte's low six bits. */
export function newId(size = 21): string {
  const bytes = crypto.getRandomValues(new Uint8Array(size));
  let id = '';
  for (const b of bytes) id += ID_ALPHABET[b & 63];
  return id;
}

export type SqlValue = string | number | null;
export type Row = Record<string, unknown>;

let historyDb: string | null = null;
let opening: Promise<void> | null = null;

/** Forgets the connection; for tests, which open a fresh database each time. */
export function resetHistoryDb(): void {
  historyDb = null;
  opening = null;
}

export async function openDatabase(): Promise<void> {
  if (historyDb) return;
  if (opening) return opening;
  opening = (async () => {
    try {
      const db = await sql.load(`sqlite:${await getDatabasePath()}`);
      historyDb = db;
      await sql.execute(
        db,
        `CREATE TABLE IF NOT EXISTS history (id TEXT PRIMARY KEY, type TEXT, [group] TEXT, value TEXT, search TEXT, count INTEGER, width INTEGER, height INTEGER, favorite INTEGER DEFAULT 0, createTime TEXT, note TEXT, subtype TEXT);`,
        [],
      );
      await sql.execute(db, 'CREATE INDEX IF NOT EXISTS idx_history_createTime ON history (createTime DESC);', []);
      await sql.execute(
        db,
        'CREATE TABLE IF NOT EXISTS api_responses (id TEXT PRIMARY KEY, agentType TEXT NOT NULL, inputContent TEXT NOT NULL, outputContent TEXT NOT NULL, metadata TEXT NOT NULL, createTime TEXT NOT NULL, favorite INTEGER DEFAULT 0, tags TEXT);',
        [],
      );
    } finally {
      opening = null;
    }
  })();
  return opening;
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
  await openDatabase();
  const db = historyDb as string;
  if (query.startsWith('SELECT') || query.startsWith('PRAGMA')) {
    return sql.select<Row>(db, query, params);
  }
  await sql.execute(db, query, params);
  return undefined;
}

export interface SelectOptions {
  limit?: number;
  offset?: number;
  [field: string]: unknown;
}

/** The condition text and values of the filters, in their order. */
export function filterConditions(filters: Record<string, unknown>): { conditions: string[]; values: SqlValue[] } {
  const { keys, values: raw } = toColumns(filters);
  const conditions: string[] = [];
  const values: SqlValue[] = [];
  keys.forEach((key, i) => {
    if (key === 'search') {
      const pattern = `%${raw[i]}%`;
      conditions.push('(search LIKE ? OR note LIKE ?)');
      values.push(pattern, pattern);
    } else {
      conditions.push(`${key} = ?`);
      values.push(raw[i]);
    }
  });
  return { conditions, values };
}

export function buildSelectHistory(table: string, options: SelectOptions = {}): { query: string; values: SqlValue[] } {
  const { limit, offset, ...filters } = options;
  const { conditions, values } = filterConditions(filters);
  let query = `SELECT * FROM ${tableName(table)} INDEXED BY idx_history_createTime`;
  if (conditions.length) query += ` WHERE ${conditions.join(' AND ')}`;
  query += ' ORDER BY createTime DESC';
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
  return ((await executeSql(query, values)) ?? []).map((row, i) => toEntry(row, i));
}

export async function insertHistory(table: string, entry: Partial<HistoryEntry>): Promise<void> {
  const { keys, values } = toColumns(entry as Record<string, unknown>);
  const marks = keys.map(() => '?').join(', ');
  await executeSql(`INSERT INTO ${tableName(table)} (${keys.join(', ')}) VALUES (${marks});`, values);
}

export async function updateHistory(table: string, fields: Partial<HistoryEntry> & { id: string }): Promise<void> {
  const { id, ...rest } = fields;
  const { keys, values } = toColumns(rest);
  if (keys.length === 0) return;
  const set = keys.map((k) => `${k} = ?`).join(', ');
  await executeSql(`UPDATE ${tableName(table)} SET ${set} WHERE id = ?;`, [...values, id]);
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
  const name = imageFileName(entry.value);
  const path = name ? imageFilePath(name) : null;
  if (!name || !path) {
    logger.warn('Refused to remove an image outside the images folder', { value: entry.value });
    return;
  }
  // Two copies of one picture share one file: keep it while a row uses it.
  const users = await executeSql(
    `SELECT COUNT(*) as total FROM ${tableName(table)} WHERE type = 'image' AND (value = ? OR value = ?);`,
    [name, path],
  );
  if (Number(users?.[0]?.total ?? 0) > 0) return;
  if (await exists(path)) await remove(path);
}

/** Deletes the oldest rows above `limit`; answers how many rows were above it. */
export async function trimHistory(limit = 100, keepFavorites = true): Promise<number> {
  await openDatabase();
  const rows = await executeSql('SELECT COUNT(*) as total FROM history;');
  const total = Number(rows?.[0]?.total ?? 0);
  if (total <= limit) return 0;
  const excess = total - limit;
  const onlyPlain = keepFavorites ? ' WHERE favorite = 0' : '';
  await executeSql(
    `DELETE FROM history WHERE id IN (SELECT id FROM history INDEXED BY idx_history_createTime${onlyPlain} ORDER BY createTime ASC LIMIT ?);`,
    [excess],
  );
  return excess;
}

export async function ensureHistoryIndexes(): Promise<void> {
  await openDatabase();
  const rows = (await executeSql("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='history';")) ?? [];
  const names = new Set(rows.map((r) => r.name));
  if (!names.has('idx_history_createTime')) {
    await executeSql('CREATE INDEX IF NOT EXISTS idx_history_createTime ON history (createTime DESC, favorite, [group]);');
  }
  if (!names.has('idx_history_search')) {
    await executeSql('CREATE INDEX IF NOT EXISTS idx_history_search ON history (search, note);');
  }
}
