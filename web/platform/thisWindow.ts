// The calling window shows or hides itself, or its task-bar entry.
import { WINDOW_COMMANDS } from './commands';
import { invoke } from './core';

export const showThisWindow = () => invoke(WINDOW_COMMANDS.SHOW_WINDOW);
export const hideThisWindow = () => invoke(WINDOW_COMMANDS.HIDE_WINDOW);
/** Hides the calling window only if it lost the focus since it was last shown; true when hidden. */
export const hideThisWindowIfBlurred = () => invoke(WINDOW_COMMANDS.HIDE_WINDOW, { ifBlurred: true });
export const showTaskbarIcon = (show: boolean) => invoke(WINDOW_COMMANDS.SHOW_TASKBAR_ICON, { show });
