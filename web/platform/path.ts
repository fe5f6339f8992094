// Path arithmetic and the known folders, as the native side knows them.
import { type CommandName, invoke } from './core';

const path = <N extends CommandName<'path'>>(name: N) => `plugin:path|${name}` as const;

export type KnownDirectory =
  | 'appData' | 'appLocalData' | 'appConfig' | 'appCache' | 'appLog' | 'audio' | 'cache' | 'config'
  | 'data' | 'desktop' | 'document' | 'download' | 'executable' | 'font' | 'home' | 'localData'
  | 'picture' | 'public' | 'resource' | 'runtime' | 'temp' | 'template' | 'video';

/** The folder `directory`, joined with the relative `sub` when given. */
export function resolveDirectory(directory: KnownDirectory, sub?: string): Promise<string> {
  return invoke(path('resolve_directory'), sub === undefined ? { directory } : { directory, path: sub });
}

export const appDataDir = () => resolveDirectory('appData');
export const appLogDir = () => resolveDirectory('appLog');
export const downloadDir = () => resolveDirectory('download');
export const resourceDir = () => resolveDirectory('resource');
/** The page's address of a local file (absolute path), served by the shell's asset scheme. */
export function assetUrl(path: string): string {
  return `asset://localhost/${encodeURIComponent(path)}`;
}

/** A bundled file, for example "assets/drag-icon.png". */
export const resolveResource = (file: string) => resolveDirectory('resource', file);

export function join(...paths: string[]): Promise<string> {
  return invoke(path('join'), { paths });
}
export function resolve(...paths: string[]): Promise<string> {
  return invoke(path('resolve'), { paths });
}
export function normalize(p: string): Promise<string> {
  return invoke(path('normalize'), { path: p });
}
export function basename(p: string, ext?: string): Promise<string> {
  return invoke(path('basename'), ext === undefined ? { path: p } : { path: p, ext });
}
export function dirname(p: string): Promise<string> {
  return invoke(path('dirname'), { path: p });
}
/** The extension without its dot. */
export function extname(p: string): Promise<string> {
  return invoke(path('extname'), { path: p });
}
export function isAbsolute(p: string): Promise<boolean> {
  return invoke(path('is_absolute'), { path: p });
}
