// Image files and the row limit: a stored image's file is found only inside
// the images folder, and removed once no row shows it, when its row is
// deleted or trimmed.
import { exists, remove } from '../platform/fs';
import { pathSeparator } from '../platform/core';
import { logger } from '../shell/common/logger';
import { getImagesDir } from '../shell/common/paths';
import { executeSql, openDatabase, tableName } from './historyDb';
import type { HistoryEntry } from './rowCheck';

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
  await removeUnusedImage(tableName(table), entry.value);
}

/** Removes the file of a deleted image entry unless another row still shows it. */
async function removeUnusedImage(table: string, value: string): Promise<void> {
  const name = imageFileName(value);
  const path = name ? imageFilePath(name) : null;
  if (!name || !path) {
    logger.warn('Refused to remove an image outside the images folder', { value });
    return;
  }
  // Two copies of one picture share one file: keep it while a row uses it.
  const users = await executeSql(
    `SELECT COUNT(*) as total FROM ${table} WHERE type = 'image' AND (value = ? OR value = ?);`,
    [name, path],
  );
  if (Number(users?.[0]?.total ?? 0) > 0) return;
  if (await exists(path)) await remove(path);
}

const countRows = async (): Promise<number> => Number((await executeSql('SELECT COUNT(*) as total FROM history;'))?.[0]?.total ?? 0);

/** Retention before a list load: a history above `limit` rows is trimmed back to it, favourites kept. */
export async function keepHistoryWithin(limit: number): Promise<void> {
  const count = await countRows();
  if (count <= limit) return;
  logger.debug(`Large clipboard history detected (${count} items). Cleaning up old entries...`);
  const deleted = await trimHistory(limit, true);
  logger.debug(`Deleted ${deleted} old clipboard history entries`);
}

/**
 * Deletes the oldest rows above `limit`, and the image files only they used;
 * answers how many rows were above it.
 */
export async function trimHistory(limit = 100, keepFavorites = true): Promise<number> {
  await openDatabase();
  const total = await countRows();
  if (total <= limit) return 0;
  const excess = total - limit;
  // The excess is counted inside each statement, not taken from the count
  // above: windows that trim at once (every window reloads together after
  // a page crash) would otherwise each delete it, and together delete the
  // whole history.
  const oldest = `SELECT id FROM history INDEXED BY idx_history_createTime${keepFavorites ? ' WHERE favorite = 0' : ''} ORDER BY createTime ASC, rowid ASC LIMIT max(0, (SELECT COUNT(*) FROM history) - ?)`;
  // Only image values are read: a text's value may be a megabyte.
  const images = (await executeSql(`SELECT DISTINCT value FROM history WHERE type = 'image' AND id IN (${oldest});`, [limit])) ?? [];
  await executeSql(`DELETE FROM history WHERE id IN (${oldest});`, [limit]);
  for (const { value } of images) {
    if (typeof value === 'string' && value !== '') await removeUnusedImage('history', value);
  }
  return excess;
}
