// The shell's SQL commands over an in-memory SQLite (compiled to WebAssembly),
// for unit tests.
import initSqlJs from 'sql.js';

type SqlJs = Awaited<ReturnType<typeof initSqlJs>>;
type Db = InstanceType<SqlJs['Database']>;

const engine: SqlJs = await initSqlJs();

export interface TestDb {
  run(query: string, values?: unknown[]): void;
  all(query: string, values?: unknown[]): Record<string, unknown>[];
}

function wrap(d: Db): TestDb {
  return {
    run: (query, values = []) => void d.run(query, values as never),
    all(query, values = []) {
      const st = d.prepare(query);
      st.bind(values as never);
      const rows: Record<string, unknown>[] = [];
      while (st.step()) rows.push(st.getAsObject());
      st.free();
      return rows;
    },
  };
}

export function createSqlDriver() {
  const open = new Map<string, Db>();
  const statements: Array<{ query: string; values: unknown[] }> = [];
  const get = (db: string) => {
    const d = open.get(db);
    if (!d) throw `database ${db} not loaded`;
    return d;
  };
  const guard = <T>(fn: () => T): T => {
    try {
      return fn();
    } catch (e) {
      throw String((e as Error).message);
    }
  };
  return {
    statements,
    db: (url: string) => wrap(get(url)),
    async load(url: string) {
      if (!open.has(url)) open.set(url, new engine.Database());
      return url;
    },
    async execute(db: string, query: string, values: unknown[] = []) {
      statements.push({ query, values });
      return guard(() => {
        const d = get(db);
        d.run(query, values as never);
        return [d.getRowsModified(), 0];
      });
    },
    async select(db: string, query: string, values: unknown[] = []) {
      statements.push({ query, values });
      return guard(() => wrap(get(db)).all(query, values));
    },
    close() {
      for (const d of open.values()) d.close();
      open.clear();
      statements.length = 0;
    },
  };
}
