// Facts about paths, and handing a path to the desktop.
import { type CommandName, invoke } from './core';
import { fromBase64 } from './fs';

const info = <N extends CommandName<'fs-info'>>(name: N) => `plugin:fs-info|${name}` as const;

export interface Metadata {
  size: number;
  name: string;
  fullName: string;
  extname: string;
  isDir: boolean;
  isExist: boolean;
}

export interface OpenPathOptions {
  /** Show the path selected in the file manager instead of opening it. */
  explorer?: boolean;
  /** With `explorer`: open a folder itself. */
  enterDir?: boolean;
}

export function metadata(path: string, options?: { omitSize?: boolean }): Promise<Metadata> {
  return invoke(info('metadata'), options ? { path, options } : { path });
}
export const fullName = (path: string) => invoke(info('full_name'), { path });
export const name = (path: string) => invoke(info('name'), { path });
export const extname = (path: string) => invoke(info('extname'), { path });
export const exists = (path: string) => invoke(info('exists'), { path });
export const isDir = (path: string) => invoke(info('is_dir'), { path });
export const isFile = (path: string) => invoke(info('is_file'), { path });
export const size = (path: string) => invoke(info('size'), { path });

/** PNG bytes of the path's file-type icon (empty where the system gives none). */
export async function icon(path: string, size = 32): Promise<Uint8Array> {
  return fromBase64(await invoke(info('icon'), { path, size }));
}

export function openPath(path: string, options?: OpenPathOptions): Promise<void> {
  return invoke(info('open_path'), options ? { path, options } : { path });
}

/** Copies file `from` to `to`; answers the bytes copied. */
export const transfer = (from: string, to: string) => invoke(info('transfer'), { from, to });
export const compress = (source: string, target: string) => invoke(info('compress'), { source, target });
export const decompress = (source: string, target: string) => invoke(info('decompress'), { source, target });
