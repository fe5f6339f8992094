// Facts about the operating system.
import { type CommandName, invoke } from './core';

const os = (name: Exclude<CommandName<'os'>, 'locale'>) => invoke(`plugin:os|${name}` as const);

export const arch = () => os('arch');
export const exeExtension = () => os('exe_extension');
export const family = () => os('family');
export const type = () => os('os_type');
export const platform = () => os('platform');
export const version = () => os('version');
/** The system locale as a BCP-47 tag, or null. */
export const locale = () => invoke('plugin:os|locale');
