// The application's facts.
import { command, invoke } from './core';

export const getName = () => invoke<string>(command('app', 'name'));
export const getVersion = () => invoke<string>(command('app', 'version'));
export const getShellVersion = () => invoke<string>(command('app', 'shell_version'));
