// SQLite databases named "sqlite:<file>"; a relative file lies in the
// application data folder. Values are always bound, never spliced.
import { command, invoke, listen, type UnlistenFn } from './core';

const sql = (name: string) => command('sql', name);

export type SqlValue = string | number | boolean | null;

/** Opens (creating) the database; answers the name to pass to the other calls. */
export function load(db: string): Promise<string> {
  return invoke<string>(sql('load'), { db });
}

/** Runs one statement; answers [rowsAffected, lastInsertId]. */
export function execute(db: string, query: string, values: SqlValue[] = []): Promise<[number, number]> {
  return invoke<[number, number]>(sql('execute'), { db, query, values });
}

/** Runs one query; answers one object per row, keyed by column name. */
export function select<T = Record<string, unknown>>(db: string, query: string, values: SqlValue[] = []): Promise<T[]> {
  return invoke<T[]>(sql('select'), { db, query, values });
}

/** Closes `db`, or every database when none is named. */
export function close(db?: string): Promise<boolean> {
  return invoke<boolean>(sql('close'), db === undefined ? {} : { db });
}

/**
 * Closes every connection to the file of `db` and moves the file aside, as
 * "<file>.damaged"; answers where it was kept. Only a file in the data
 * folder that this page opened itself, and only once SQLite's own check
 * finds it damaged; `foreign` sets aside the healthy file this page has open
 * when it holds a table that is not this program's.
 */
export function setAside(db: string, { foreign = false }: { foreign?: boolean } = {}): Promise<string> {
  return invoke<string>(sql('close'), foreign ? { db, setAside: true, foreign } : { db, setAside: true });
}

export interface SetAsideNews {
  file: string;
  keptAt: string;
}

/** Calls `handler` whenever a page of any window had a database file set aside. */
export function onSetAside(handler: (news: SetAsideNews) => void): Promise<UnlistenFn> {
  return listen<SetAsideNews>('plugin:sql://set-aside', ({ payload }) => {
    if (payload) handler(payload);
  });
}

export const db = { load, execute, select, close, setAside, onSetAside };
