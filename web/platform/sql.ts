// SQLite databases named "sqlite:<file>"; a relative file lies in the
// application data folder. Values are always bound, never spliced.
import { type CommandName, type HeldText, invoke, listen, type UnlistenFn } from './core';

const sql = <N extends CommandName<'sql'>>(name: N) => `plugin:sql|${name}` as const;

/** A held text (HeldText) is bound as the text it stands for. */
export type SqlValue = string | number | boolean | null | HeldText;

/** Opens (creating) the database; answers the name to pass to the other calls. */
export function load(db: string): Promise<string> {
  return invoke(sql('load'), { db });
}

/** Runs one statement; answers [rowsAffected, lastInsertId]. */
export function execute(db: string, query: string, values: SqlValue[] = []): Promise<[number, number]> {
  return invoke(sql('execute'), { db, query, values });
}

/** Runs one query; answers one object per row, keyed by column name. */
export function select<T = Record<string, unknown>>(db: string, query: string, values: SqlValue[] = []): Promise<T[]> {
  return invoke(sql('select'), { db, query, values }) as Promise<T[]>;
}

/** Closes `db`, or every database when none is named. */
export function close(db?: string): Promise<boolean> {
  // Without `setAside` the answer is whether a connection was closed.
  return invoke(sql('close'), db === undefined ? {} : { db }) as Promise<boolean>;
}

/**
 * Closes every connection to the file of `db` and moves the file aside, as
 * "<file>.damaged"; answers where it was kept. Only a file in the data
 * folder that this page opened itself, and only once SQLite's own check
 * finds it damaged; `foreign` sets aside the healthy file this page has open
 * when it holds a table that is not this program's.
 */
export function setAside(db: string, { foreign = false }: { foreign?: boolean } = {}): Promise<string> {
  return invoke(sql('close'), foreign ? { db, setAside: true, foreign } : { db, setAside: true }) as Promise<string>;
}

export interface SetAsideNews {
  file: string;
  keptAt: string;
}

/** Calls `handler` whenever a page of any window had a database file set aside. */
export function onSetAside(handler: (news: SetAsideNews) => void): Promise<UnlistenFn> {
  return listen('plugin:sql://set-aside', ({ payload }) => {
    if (payload) handler(payload);
  });
}

export const db = { load, execute, select, close, setAside, onSetAside };
