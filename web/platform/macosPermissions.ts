// Permission checks that matter on macOS; elsewhere they report granted.
import { type CommandName, invoke } from './core';

const mp = <N extends CommandName<'macos-permissions'>>(name: N) => `plugin:macos-permissions|${name}` as const;

export function checkAccessibilityPermission() { return invoke(mp('check_accessibility_permission')); }
export function requestAccessibilityPermission() { return invoke(mp('request_accessibility_permission')); }
export function checkFullDiskAccessPermission() { return invoke(mp('check_full_disk_access_permission')); }
export function requestFullDiskAccessPermission() { return invoke(mp('request_full_disk_access_permission')); }
