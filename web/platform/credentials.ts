// Named secrets in the operating system's protected store. Without a store
// the calls fail; nothing is ever kept in plain text instead.
import { type CommandName, invoke } from './core';

const credentials = <N extends CommandName<'credentials'>>(name: N) => `plugin:credentials|${name}` as const;

/** The secret `name`, or null when there is none. */
export function readSecret(name: string): Promise<string | null> {
  return invoke(credentials('read'), { name });
}
export function writeSecret(name: string, secret: string): Promise<void> {
  return invoke(credentials('write'), { name, secret });
}
export function deleteSecret(name: string): Promise<void> {
  return invoke(credentials('delete'), { name });
}
