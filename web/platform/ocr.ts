// Text recognition of image files by the OCR program.
import { OCR_COMMANDS } from './commands';
import { invoke } from './core';

/** The OCR program's answer line for an image file. */
export const systemOcr = (path: string) => invoke(OCR_COMMANDS.SYSTEM_OCR, { path });
