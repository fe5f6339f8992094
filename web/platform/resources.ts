// Native objects held by number (open files, HTTP requests, images, menus).
import { invoke } from './core';

export function closeResource(rid: number): Promise<void> {
  return invoke('plugin:resources|close', { rid });
}
