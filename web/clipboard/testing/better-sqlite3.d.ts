declare module 'better-sqlite3' {
  interface Statement {
    run(...values: unknown[]): { changes: number; lastInsertRowid: number | bigint };
    all(...values: unknown[]): any[];
    get(...values: unknown[]): any;
  }
  export default class Database {
    constructor(file: string);
    prepare(query: string): Statement;
    transaction(fn: () => void): () => void;
    close(): void;
  }
}
