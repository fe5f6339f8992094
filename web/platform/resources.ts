// Native objects held by number (open files, HTTP requests, images, menus).
import { command, invoke } from './core';

export function closeResource(rid: number): Promise<void> {
  return invoke(command('resources', 'close'), { rid });
}
