// Start at log-on.
import { command, invoke } from './core';

export function enable() { return invoke(command('autostart', 'enable')); }
export function disable() { return invoke(command('autostart', 'disable')); }
export function isEnabled() { return invoke(command('autostart', 'is_enabled')); }
