// Permission checks that matter on macOS; elsewhere they report granted.
import { command, invoke } from './core';

const mp = (name: string) => command('macos-permissions', name);

export function checkAccessibilityPermission() { return invoke<boolean>(mp('check_accessibility_permission')); }
export function requestAccessibilityPermission() { return invoke<null>(mp('request_accessibility_permission')); }
export function checkFullDiskAccessPermission() { return invoke<boolean>(mp('check_full_disk_access_permission')); }
export function requestFullDiskAccessPermission() { return invoke<null>(mp('request_full_disk_access_permission')); }
