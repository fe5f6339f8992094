// Links in the system's browser or mail program, and the bundled programs.
import { invoke } from './core';

/** Opens an http, https or mailto link; other schemes are refused. */
export function open(link: string): Promise<void> {
  return invoke('plugin:shell|open', { path: link });
}

export interface ProgramOutput {
  code: number | null;
  signal: number | null;
  stdout: string;
  stderr: string;
}

/** Runs a program the access table admits (a sidecar lies beside the executable). */
export function execute(program: string, args: string[], options: { sidecar?: boolean; cwd?: string } = {}) {
  return invoke('plugin:shell|execute', {
    program,
    args,
    sidecar: options.sidecar ?? false,
    ...(options.cwd ? { cwd: options.cwd } : {}),
  });
}
