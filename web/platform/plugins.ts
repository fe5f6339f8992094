// Paste, OCR, window, locale and file-information commands of the program's plugins.
import { LOCALE_COMMANDS, OCR_COMMANDS, PASTE_COMMANDS, WINDOW_COMMANDS } from './commands';
import { invoke } from './core';

// The file-information wrappers under the names the clipboard history uses.
export type { Metadata, OpenPathOptions as OpenOptions } from './fsInfo';
export { fullName as getFullName, icon as getFileIcon, metadata as getMetadata, openPath } from './fsInfo';

/** The OCR program's answer line for an image file. */
export const systemOcr = (path: string) => invoke<string>(OCR_COMMANDS.SYSTEM_OCR, { path });

/** Pastes into the window that was active before ours. */
export const invokePaste = () => invoke<null>(PASTE_COMMANDS.PASTE);
/** Copies the selection of the window that was active before ours. */
export const invokeCopy = () => invoke<null>(PASTE_COMMANDS.COPY);

// The calling window shows or hides itself, or its task-bar entry.
export const showThisWindow = () => invoke<null>(WINDOW_COMMANDS.SHOW_WINDOW);
export const hideThisWindow = () => invoke<boolean>(WINDOW_COMMANDS.HIDE_WINDOW);
/** Hides the calling window only if it lost the focus since it was last shown; true when hidden. */
export const hideThisWindowIfBlurred = () => invoke<boolean>(WINDOW_COMMANDS.HIDE_WINDOW, { ifBlurred: true });
export const showTaskbarIcon = (show: boolean) => invoke<null>(WINDOW_COMMANDS.SHOW_TASKBAR_ICON, { show });

/** The system's locale tag, for example "he-IL". */
export const getLocale = () => invoke<string>(LOCALE_COMMANDS.GET_LOCALE);
