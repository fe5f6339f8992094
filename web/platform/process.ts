// Ending and restarting the program.
import { invoke } from './core';

export function exit(code = 0): Promise<void> {
  return invoke('plugin:process|exit', { code });
}

/** Ends this process; the program starts anew with the same arguments. */
export function relaunch(): Promise<void> {
  return invoke('plugin:process|restart');
}
