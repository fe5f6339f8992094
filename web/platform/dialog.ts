// Native dialogs, modal to the calling window; each answers when closed.
import { type CommandName, invoke } from './core';

const dlg = <N extends CommandName<'dialog'>>(name: N) => `plugin:dialog|${name}` as const;

export type MessageKind = 'info' | 'warning' | 'error';
export interface MessageOptions {
  title?: string;
  kind?: MessageKind;
  okLabel?: string;
}
export interface ConfirmOptions extends MessageOptions {
  cancelLabel?: string;
}
export interface DialogFilter {
  name: string;
  extensions: string[];
}
export interface OpenOptions {
  title?: string;
  defaultPath?: string;
  directory?: boolean;
  multiple?: boolean;
  filters?: DialogFilter[];
}
export interface SaveOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

function opts(o: string | object | undefined): Record<string, unknown> {
  if (typeof o === 'string') return { title: o };
  return { ...(o ?? {}) };
}

/** OK/Cancel; true for OK. */
export function confirm(message: string, options?: string | ConfirmOptions) {
  return invoke(dlg('confirm'), { message, ...opts(options) });
}
/** Yes/No; true for Yes. */
export function ask(message: string, options?: string | ConfirmOptions) {
  return invoke(dlg('ask'), { message, ...opts(options) });
}
export function message(message: string, options?: string | MessageOptions) {
  return invoke(dlg('message'), { message, ...opts(options) });
}
/** A path, several paths (multiple), or null when cancelled. */
export function open(options: OpenOptions = {}) {
  return invoke(dlg('open'), { ...options });
}
export function save(options: SaveOptions = {}) {
  return invoke(dlg('save'), { ...options });
}
