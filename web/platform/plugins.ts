// Paste, OCR and file-information commands used by the clipboard history.
import { logger } from '../shell/common/logger';
import { OCR_COMMANDS, PASTE_COMMANDS } from '../shell/common/constants';
import { invoke } from './core';

// The file-information wrappers under the names the clipboard history uses.
export type { Metadata, OpenPathOptions as OpenOptions } from './fsInfo';
export { fullName as getFullName, icon as getFileIcon, metadata as getMetadata, openPath } from './fsInfo';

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
