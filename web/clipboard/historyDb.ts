// The history database's connection: the `history` table and its columns,
// opening the file and making what is missing, and setting a damaged file
// aside. Every value is bound; column names only ever come from the fixed
// column list below, never from the keys of an object as given.
import * as sql from '../platform/sql';
import type { SqlValue } from '../platform/sql';
import { isDir } from '../platform/fsInfo';
import { historyHealth, noteSetAside, storeFault } from './historyHealth';
import { logger } from '../shell/common/logger';
import { getDatabasePath } from '../shell/common/paths';
import { INDEX_LATER_CHARS, openSearchIndex } from './historySearch';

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

export function tableName(table: string): string {
  if (!TABLES.has(table)) throw new Error(`unknown table: ${table}`);
  return table;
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

// The writes sit above this module and take up the long rows left unindexed
// at each opening: they hand their task in here.
const openedTasks: Array<() => void> = [];

/** Runs `task` each time a connection's tables have been made. */
export function whenOpened(task: () => void): void {
  openedTasks.push(task);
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
/** A column as a statement names it: `group` is a keyword. */
export const columnName = (column: HistoryColumn) => (column === 'group' ? '[group]' : column);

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
        // A refused set-aside leaves the damage as the copies' cause: they wait and the panel says why.
        const keptAt = await sql.setAside(url, { foreign: error instanceof ForeignHistoryTable }).catch((refused: unknown) => {
          logger.error(`The damaged history file ${path} cannot be set aside:`, refused);
          throw error;
        });
        noteSetAside(path, keptAt, why);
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
  for (const task of openedTasks) task();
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
    keys.push(columnName(field as HistoryColumn));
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
