// Paste, OCR and file-information commands used by the clipboard history.
import { logger } from '../shell/logger';
import { OCR_COMMANDS, PASTE_COMMANDS } from '../shell/constants';
import { command, invoke } from './core';

export const FILE_INFO_COMMANDS = {
  FULL_NAME: command('fs-info', 'full_name'),
  ICON: command('fs-info', 'icon'),
  METADATA: command('fs-info', 'metadata'),
  OPEN: command('fs-info', 'open_path'),
} as const;

export interface Metadata {
  size: number;
  name: string;
  fullName: string;
  extname: string;
  isDir: boolean;
  isExist: boolean;
}

export interface OpenOptions {
  explorer?: boolean;
  enterDir?: boolean;
}

export const getFullName = (path: string) => invoke<string>(FILE_INFO_COMMANDS.FULL_NAME, { path });

/** The PNG bytes of the icon the system shows for the path's file type. */
export async function getFileIcon(path: string, size = 32): Promise<Uint8Array> {
  const answer = await invoke<string | number[]>(FILE_INFO_COMMANDS.ICON, { path, size });
  if (Array.isArray(answer)) return Uint8Array.from(answer);
  const bin = atob(answer);
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i += 1) bytes[i] = bin.charCodeAt(i);
  return bytes;
}

export const getMetadata = (path: string, options?: { omitSize?: boolean }) =>
  invoke<Metadata>(FILE_INFO_COMMANDS.METADATA, options ? { path, options } : { path });

export const openPath = (path: string, options?: OpenOptions) =>
  invoke<null>(FILE_INFO_COMMANDS.OPEN, options ? { path, options } : { path });

/** The OCR program's answer line for an image file. */
export const systemOcr = (path: string) => invoke<string>(OCR_COMMANDS.SYSTEM_OCR, { path });

export function invokePaste(): Promise<null> {
  logger.info('Shortcut.agent process: Invoking paste plugin');
  return invoke<null>(PASTE_COMMANDS.PASTE);
}

export function invokeCopy(): Promise<null> {
  logger.info('Shortcut.agent process: Invoking copy plugin');
  return invoke<null>(PASTE_COMMANDS.COPY);
}
