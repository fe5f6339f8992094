// The platform the history modules run on in unit tests: the shell's SQL
// commands over a real SQLite in memory, failures planted before a statement
// reaches it, and files, folders and the native log as plain collections.
// Test files hand these to vi.mock; historyFixture holds the rest.
import { vi } from 'vitest';
import { createSqlDriver } from './sqliteDriver';

const driver = createSqlDriver();
// Failures the shell answers before the statement reaches the database: by command, then by query start.
const faults: Array<{ command: 'load' | 'execute' | 'select' | 'setAside'; query?: string; error: string; times: number }> = [];
const asides: Array<{ url: string; foreign?: boolean }> = [];
const setAsideNews: Array<(news: { file: string; keptAt: string }) => void> = [];
const files = new Set<string>();

export const fake = {
  driver,
  faults,
  asides,
  setAsideNews,
  files,
  // What native code puts in place of a held text's token.
  heldTexts: new Map<unknown, string>(),
  remove: vi.fn(async (p: string) => void files.delete(p)),
  folders: new Set<string>(),
  logged: [] as string[],
  closed: [] as string[],
};

function fault(command: string, query = ''): void {
  const f = faults.find((x) => x.command === command && x.times > 0 && query.startsWith(x.query ?? ''));
  if (!f) return;
  f.times -= 1;
  throw f.error;
}

const note = (level: string) => async (m: string) => void fake.logged.push(`${level} ${m}`);

export const platform = {
  sql: {
    load: async (url: string) => (fault('load'), driver.load(url)),
    execute: async (db: string, q: string, v: unknown[]) => (fault('execute', q), driver.execute(db, q, v.map((x) => fake.heldTexts.get(x) ?? x))),
    select: async (db: string, q: string, v: unknown[]) => (fault('select', q), driver.select(db, q, v)),
    setAside: async (url: string, options: { foreign?: boolean } = {}) => (asides.push({ url, ...options }), fault('setAside'), driver.setAside(url)),
    onSetAside: async (handler: (news: { file: string; keptAt: string }) => void) => (setAsideNews.push(handler), () => undefined),
    close: async (url: string) => (fake.closed.push(url), true),
  },
  fsInfo: { isDir: async (p: string) => fake.folders.has(p) },
  log: { error: note('error'), warn: note('warn'), info: note('info') },
  fs: { exists: vi.fn(async (p: string) => files.has(p)), remove: fake.remove },
  app: { getName: async () => 'Tervox AI Studio' },
  path: { appDataDir: async () => '/data' },
};
