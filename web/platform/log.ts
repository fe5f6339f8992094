// Records into the native log (standard output, the log file, the windows).
import { invoke } from './core';

export type LogLevel = 'trace' | 'debug' | 'info' | 'warn' | 'error';

export function log(level: LogLevel, message: string, location?: string): Promise<void> {
  return invoke('plugin:log|log', location ? { level, message, location } : { level, message });
}

export const trace = (message: string, location?: string) => log('trace', message, location);
export const debug = (message: string, location?: string) => log('debug', message, location);
export const info = (message: string, location?: string) => log('info', message, location);
export const warn = (message: string, location?: string) => log('warn', message, location);
export const error = (message: string, location?: string) => log('error', message, location);
