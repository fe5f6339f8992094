// How every file and folder of the program's data is named.
import { pathSeparator } from '../../platform/core';
import { getName } from '../../platform/app';
import { appDataDir } from '../../platform/path';
import { globalStore } from '../stores/stores';

export function joinPaths(...parts: string[]): string {
  const sep = pathSeparator();
  return parts.map((p) => (p.endsWith(sep) ? p.slice(0, -sep.length) : p)).join(sep);
}

// A stored data folder that could not be made at start stays in the settings
// for the next start; this run keeps its data in the default folder instead.
let folderForThisRun: string | null = null;

export function setFolderForThisRun(dir: string | null): void {
  folderForThisRun = dir;
}

export function getSaveDataDir(): string {
  const dir = folderForThisRun ?? globalStore.env.saveDataDir;
  if (!dir) throw new Error('the data folder is not known yet');
  return joinPaths(dir);
}

export async function getDatabasePath(): Promise<string> {
  return joinPaths(getSaveDataDir(), `${await getName()}.db`);
}

export const getImagesDir = () => joinPaths(getSaveDataDir(), 'images');
export const getIconsDir = () => joinPaths(getSaveDataDir(), 'icons');

export function resolveImagePath(value: string): string {
  const dir = getImagesDir();
  return value.startsWith(dir) ? value : joinPaths(dir, value);
}

// These two files stay in the application data folder, whatever saveDataDir says.
export async function getStoreFilePath(): Promise<string> {
  return joinPaths(await appDataDir(), '.store.json');
}

export async function getWindowStateFilePath(): Promise<string> {
  return joinPaths(await appDataDir(), '.window-state.json');
}
