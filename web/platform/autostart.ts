// Start at log-on.
import { command, invoke } from './core';

export function enable() { return invoke<null>(command('autostart', 'enable')); }
export function disable() { return invoke<null>(command('autostart', 'disable')); }
export function isEnabled() { return invoke<boolean>(command('autostart', 'is_enabled')); }
