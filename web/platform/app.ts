// The application's facts.
import { command, invoke } from './core';

export const getName = () => invoke(command('app', 'name'));
export const getVersion = () => invoke(command('app', 'version'));
export const getShellVersion = () => invoke(command('app', 'shell_version'));
