// Paste and copy in the window that was active before ours.
import { PASTE_COMMANDS } from './commands';
import { invoke } from './core';

/** Pastes into the window that was active before ours. */
export const invokePaste = () => invoke(PASTE_COMMANDS.PASTE);
/** Copies the selection of the window that was active before ours. */
export const invokeCopy = () => invoke(PASTE_COMMANDS.COPY);
