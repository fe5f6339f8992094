// Files for the pages. Paths are absolute; whole-file writes replace the
// file in one step, so a crash never leaves half a file.
import { type CommandName, invoke } from './core';

const fs = <N extends CommandName<'fs'>>(name: N) => `plugin:fs|${name}` as const;

/** Binary data crosses the native channel as base64 text. */
export function toBase64(bytes: Uint8Array): string {
  // Encoded a slice at a time (a multiple of three bytes, so the pieces join
  // up): a large body never stands in the page a second time as one string.
  const parts: string[] = [];
  const slice = 0x8000 * 3;
  for (let i = 0; i < bytes.length; i += slice) {
    const chunk = bytes.subarray(i, i + slice);
    let s = '';
    for (let j = 0; j < chunk.length; j += 0x8000) s += String.fromCharCode(...chunk.subarray(j, j + 0x8000));
    parts.push(btoa(s));
  }
  return parts.join('');
}
// The engine's own decoder where it has one: the loop below takes as long again for a long answer.
const nativeFromBase64 = (Uint8Array as unknown as { fromBase64?: (text: string) => Uint8Array }).fromBase64;

export function fromBase64(text: string): Uint8Array {
  if (nativeFromBase64) return nativeFromBase64(text);
  const s = atob(text);
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
  return out;
}

export interface WriteOptions {
  /** Add to the end instead of replacing the file. */
  append?: boolean;
  /** Create the file when missing (default true). */
  create?: boolean;
}

export function exists(path: string): Promise<boolean> {
  return invoke(fs('exists'), { path });
}

export function readTextFile(path: string): Promise<string> {
  return invoke(fs('read_text_file'), { path });
}

export function writeTextFile(path: string, data: string, options: WriteOptions = {}): Promise<void> {
  return invoke(fs('write_text_file'), { path, data, ...options });
}

export function writeFile(path: string, data: Uint8Array, options: WriteOptions = {}): Promise<void> {
  return invoke(fs('write_file'), { path, data: toBase64(data), ...options });
}

export function mkdir(path: string, options: { recursive?: boolean } = {}): Promise<void> {
  return invoke(fs('mkdir'), { path, ...options });
}

export function copyFile(fromPath: string, toPath: string): Promise<void> {
  return invoke(fs('copy_file'), { fromPath, toPath });
}

export function remove(path: string, options: { recursive?: boolean } = {}): Promise<void> {
  return invoke(fs('remove'), { path, ...options });
}

export interface OpenOptions {
  read?: boolean;
  write?: boolean;
  append?: boolean;
  truncate?: boolean;
  create?: boolean;
  createNew?: boolean;
}

/** An open file; release it with `close`. */
export class FileHandle {
  constructor(readonly rid: number) {}
  /** Answers the number of bytes written. */
  write(data: Uint8Array): Promise<number> {
    return invoke(fs('write'), { rid: this.rid, data: toBase64(data) });
  }
  close(): Promise<void> {
    return invoke('plugin:resources|close', { rid: this.rid });
  }
}

export async function open(path: string, options: OpenOptions = {}): Promise<FileHandle> {
  return new FileHandle(await invoke(fs('open'), { path, ...options }));
}
