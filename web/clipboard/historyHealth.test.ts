import { describe, expect, it, vi } from 'vitest';
import { failureOutlook, historyHealth, noteGivenUp, storeFault } from './historyHealth';

vi.mock('../platform/log', () => {
  const quiet = () => Promise.resolve();
  return { error: quiet, info: quiet, warn: quiet };
});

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

describe('failureOutlook', () => {
  const db = (code: number, message: string) => new Error(`error returned from database: (code: ${code}) ${message}`);
  it.each([
    // Writes: a lock or a folder that cannot be written passes; a value refused by a bound or a check never does.
    ['write', db(5, 'database is locked'), 'passes'],
    ['write', db(13, 'database or disk is full'), 'passes'],
    ['write', db(14, 'unable to open database file'), 'passes'],
    ['write', db(11, 'database disk image is malformed'), 'passes'], // set aside, then a new file
    ['write', db(778, 'disk I/O error'), 'passes'], // IOERR_WRITE, as a full disk may answer
    ['write', db(18, 'string or blob too big'), 'never'],
    ['write', db(1555, 'UNIQUE constraint failed: history.id'), 'never'], // CONSTRAINT_PRIMARYKEY
    ['write', new Error('invalid args for command plugin:sql|execute: args.values[0] is too large to send'), 'never'],
    ['write', new Error('args.values[1] is too large to send: a call holds at most 50331648 characters'), 'never'],
    ['write', 'held text gone', 'never'],
    ['write', db(1, 'no such table: history'), 'unknown'],
    ['write', new Error('call dropped without an answer'), 'unknown'],
    // Reads: only a read that writes to the data folder (an image) may pass.
    ['read', new Error('No space left on device (os error 28)'), 'passes'],
    ['read', new Error('Read-only file system (os error 30)'), 'passes'],
    ['read', new Error('Permission denied (os error 13)'), 'passes'],
    ['read', new Error('Is a directory (os error 21)'), 'never'],
    ['read', new Error('Not a directory (os error 20)'), 'never'],
    ['read', new Error('File exists (os error 17)'), 'never'],
    ['read', new Error('Too many open files (os error 24)'), 'unknown'],
    ['read', new Error('Too many open files in system (os error 23)'), 'unknown'],
    ['read', new Error('Get text error, code = No data available'), 'never'],
    ['read', new Error('clipboard change 4 is no longer held'), 'never'],
  ] as const)('a %s failing with "%s" %s', (stage, error, outlook) => {
    expect(failureOutlook(error, stage)).toBe(outlook);
  });
});

describe('noteGivenUp', () => {
  // The panel says every copy let go, whichever step failed; a change that
  // held nothing, or one counted as let go by native code, is only logged.
  it.each([
    ['write', 'error returned from database: (code: 18) string or blob too big', true],
    ['read', 'Not a directory (os error 20)', true],
    ['read', 'File exists (os error 17)', true],
    ['read', 'Too many open files (os error 24)', true],
    ['read', 'Format error decoding Png: invalid signature', true],
    ['read', 'Get text error, code = OSError(61): No data available', false],
    ['read', 'No image data in clipboard', false],
    ['read', 'clipboard change 4 is no longer held', false],
  ] as const)('a %s failing with "%s" is said: %s', (stage, message, said) => {
    const before = historyHealth.givenUp;
    noteGivenUp(7, new Error(message), stage);
    expect(historyHealth.givenUp - before).toBe(said ? 1 : 0);
  });
});
