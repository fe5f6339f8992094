// The history tests' shared fixture: the database URL, rows to seed, an
// older database, and the hooks that give each test a fresh database.
import { afterEach, beforeEach } from 'vitest';
import { globalStore } from '../../shell/stores/stores';
import { executeSql, resetHistoryDb } from '../historyDb';
import type { HistoryEntry } from '../rowCheck';
import { historyHealth } from '../historyHealth';
import { fake } from './historyFakes';

const { driver, faults, folders, logged, closed, asides, files, remove } = fake;

export const URL = 'sqlite:/data/Tervox AI Studio.db';

/** A database made by an earlier version: the history table alone, opened afresh. */
export async function olderDatabase() {
  resetHistoryDb();
  driver.close();
  await driver.load(URL);
  const db = driver.db(URL);
  db.run('CREATE TABLE history (id TEXT PRIMARY KEY, type TEXT, [group] TEXT, value TEXT, search TEXT, count INTEGER, width INTEGER, height INTEGER, favorite INTEGER DEFAULT 0, createTime TEXT, note TEXT, subtype TEXT)');
  return db;
}

export function entry(i: number, extra: Partial<HistoryEntry> = {}): HistoryEntry {
  const t = new Date(Date.UTC(2025, 0, 1, 0, 0, i)).toISOString().replace('T', ' ').slice(0, 19);
  return { id: `id${i}`, type: 'text', group: 'text', value: `v${i}`, search: `s${i}`, count: 2, favorite: false, createTime: t, ...extra };
}

export async function seed(n: number, favourite: (i: number) => boolean = () => false) {
  const db = driver.db(URL);
  db.run('BEGIN');
  for (let i = 0; i < n; i += 1) {
    const e = entry(i);
    db.run('INSERT INTO history (id, type, [group], value, search, count, favorite, createTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?)', [
      e.id, e.type, e.group, e.value, e.search, e.count, favourite(i) ? 1 : 0, e.createTime,
    ]);
  }
  db.run('COMMIT');
}

/** The hooks every history test file runs: a fresh database before each test, the fakes cleared after. */
export function useHistoryFixture(): void {
  beforeEach(async () => {
    globalStore.env.saveDataDir = '/data';
    resetHistoryDb();
    await executeSql('SELECT 1');
    driver.statements.length = 0;
  });
  afterEach(() => {
    driver.close();
    faults.length = 0;
    folders.clear();
    logged.length = 0;
    closed.length = 0;
    asides.length = 0;
    historyHealth.writeFault = null;
    historyHealth.setAside = null;
    historyHealth.failedWrites = 0;
    files.clear();
    remove.mockClear();
  });
}
