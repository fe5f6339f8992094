// The shell's SQL commands over an in-memory SQLite, for unit tests.
import Database from 'better-sqlite3';

type Db = InstanceType<typeof Database>;

export function createSqlDriver() {
  const open = new Map<string, Db>();
  const statements: Array<{ query: string; values: unknown[] }> = [];
  const get = (db: string) => {
    const d = open.get(db);
    if (!d) throw `database ${db} not loaded`;
    return d;
  };
  return {
    statements,
    db: (url: string) => get(url),
    async load(url: string) {
      if (!open.has(url)) open.set(url, new Database(':memory:'));
      return url;
    },
    async execute(db: string, query: string, values: unknown[] = []) {
      statements.push({ query, values });
      try {
        const r = get(db).prepare(query).run(...values);
        return [r.changes, Number(r.lastInsertRowid)];
      } catch (e) {
        throw String((e as Error).message);
      }
    },
    async select(db: string, query: string, values: unknown[] = []) {
      statements.push({ query, values });
      try {
        return get(db).prepare(query).all(...values);
      } catch (e) {
        throw String((e as Error).message);
      }
    },
    close() {
      for (const d of open.values()) d.close();
      open.clear();
      statements.length = 0;
    },
  };
}
