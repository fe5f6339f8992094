// The shell's SQL commands over an in-memory SQLite compiled to WebAssembly,
// for unit tests. It is the same SQLite release as the program's, with FTS5.
// The package's main entry is the browser worker; Node needs its node build,
// which the package does not export, so the test configuration names it.
import init from 'sqlite-wasm-node';

interface WasmDb {
  exec(opts: { sql: string; bind?: unknown[]; rowMode?: 'object'; returnValue?: 'resultRows' }): unknown;
  changes(): number;
  close(): void;
}

const engine = (await init({ print: () => {}, printErr: () => {} })) as { oo1: { DB: new (name: string) => WasmDb } };

export interface TestDb {
  run(query: string, values?: unknown[]): void;
  all(query: string, values?: unknown[]): Record<string, unknown>[];
}

// The shell binds booleans as numbers and undefined as null.
const bindable = (values: unknown[]) => values.map((v) => (v === undefined ? null : typeof v === 'boolean' ? Number(v) : v));

function wrap(d: WasmDb): TestDb {
  return {
    run: (query, values = []) => void d.exec({ sql: query, bind: values.length ? bindable(values) : undefined }),
    all: (query, values = []) =>
      d.exec({ sql: query, bind: values.length ? bindable(values) : undefined, rowMode: 'object', returnValue: 'resultRows' }) as Record<
        string,
        unknown
      >[],
  };
}

export function createSqlDriver() {
  const open = new Map<string, WasmDb>();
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
      if (typeof e === 'string') throw e;
      // In the shell's words, which carry SQLite's code.
      const code = (e as { resultCode?: unknown }).resultCode;
      const message = String((e as Error).message);
      throw typeof code === 'number' ? `error returned from database: (code: ${code}) ${message}` : message;
    }
  };
  return {
    statements,
    db: (url: string) => wrap(get(url)),
    async load(url: string) {
      if (!open.has(url)) open.set(url, new engine.oo1.DB(':memory:'));
      return url;
    },
    async execute(db: string, query: string, values: unknown[] = []) {
      statements.push({ query, values });
      return guard(() => {
        const d = get(db);
        wrap(d).run(query, values);
        return [d.changes(), 0];
      });
    },
    async select(db: string, query: string, values: unknown[] = []) {
      statements.push({ query, values });
      return guard(() => wrap(get(db)).all(query, values));
    },
    /** Drops the database, as the shell moves its file aside; the next load makes a new one. */
    async setAside(url: string) {
      open.get(url)?.close();
      open.delete(url);
      return `${url.slice('sqlite:'.length)}.damaged`;
    },
    close() {
      for (const d of open.values()) d.close();
      open.clear();
      statements.length = 0;
    },
  };
}
