import { describe, expect, it } from 'vitest';
import { storeFault } from './historyHealth';

describe('storeFault', () => {
  const text = (code: number, message: string) => `error returned from database: (code: ${code}) ${message}`;
  it.each([
    [text(5, 'database is locked'), 'busy'],
    [text(517, 'database is locked'), 'busy'], // BUSY_SNAPSHOT: an extended code
    [text(6, 'database table is locked'), 'busy'],
    [text(13, 'database or disk is full'), 'full'],
    [text(8, 'attempt to write a readonly database'), 'readonly'],
    [text(14, 'unable to open database file'), 'readonly'],
    [text(11, 'database disk image is malformed'), 'damaged'],
    [text(267, 'database disk image is malformed'), 'damaged'], // CORRUPT_VTAB
    [text(26, 'file is not a database'), 'damaged'],
    [text(1, 'no such table: history'), 'other'],
    [text(10, 'disk I/O error'), 'other'],
    [text(4874, 'disk I/O error'), 'full'], // the shared-memory index cannot grow
    ['database sqlite:x.db not loaded', 'other'],
    [new Error(text(13, 'full')), 'full'],
  ])('%s is %s', (error, fault) => {
    expect(storeFault(error)).toBe(fault);
  });
});
