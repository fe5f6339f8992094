// An in-memory stand-in for the native side, for unit tests.
import { vi } from 'vitest';

export const files = new Map<string, string>();
export const nativeLog: string[] = [];
export const emitted: Array<{ event: string; payload: unknown }> = [];
export const invoked: Array<{ cmd: string; args: unknown }> = [];
export const env = { os: 'linux', appData: '/home/u/.local/share/ai.tervox.agent', locale: 'en-US', name: 'Tervox AI Studio', version: '0.1.0', label: 'main' };
export const made: string[] = [];

export function reset() {
  files.clear();
  nativeLog.length = 0;
  emitted.length = 0;
  invoked.length = 0;
  made.length = 0;
  Object.assign(env, { os: 'linux', locale: 'en-US', label: 'main' });
  fs.writeTextFile.mockImplementation(defaultWrite);
}

const defaultWrite = async (path: string, data: string) => {
  files.set(path, data);
};

export const fs = {
  exists: vi.fn(async (path: string) => files.has(path)),
  readTextFile: vi.fn(async (path: string) => {
    const text = files.get(path);
    if (text === undefined) throw `cannot read ${path}: No such file or directory`;
    return text;
  }),
  writeTextFile: vi.fn(defaultWrite),
  mkdir: vi.fn(async (path: string) => {
    made.push(path);
  }),
  copyFile: vi.fn(async (from: string, to: string) => {
    const text = files.get(from);
    if (text === undefined) throw `cannot copy ${from}`;
    files.set(to, text);
  }),
};

export const app = {
  getName: vi.fn(async () => env.name),
  getVersion: vi.fn(async () => env.version),
};

export const path = {
  appDataDir: vi.fn(async () => env.appData),
};

export const log = {
  error: vi.fn(async (message: string) => {
    nativeLog.push(message);
  }),
};

export const core = {
  invoke: vi.fn(async (cmd: string, args?: unknown) => {
    invoked.push({ cmd, args });
    if (cmd === 'plugin:mor-locale|get_locale') return env.locale;
    return null;
  }),
  emit: vi.fn(async (event: string, payload?: unknown) => {
    emitted.push({ event, payload });
  }),
  osType: () => env.os,
  pathSeparator: () => '/',
  currentWindowLabel: () => env.label,
};
