import { afterEach, describe, expect, it, vi } from 'vitest';
import { formatDate, logger, rejectionMessage } from './logger';

declare const process: { env: Record<string, string | undefined> };

describe('formatDate', () => {
  const zone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = zone;
    vi.useRealTimers();
  });

  it('writes an instant in the local time of another zone', () => {
    process.env.TZ = 'Etc/GMT-2'; // UTC+2
    expect(formatDate('2025-03-07T07:05:03Z')).toBe('2025-03-07 09:05:03');
    expect(formatDate(Date.UTC(2025, 11, 31, 23, 30, 0))).toBe('2026-01-01 01:30:00');
  });

  it('stamps the current moment when given nothing', () => {
    process.env.TZ = 'UTC';
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2025, 2, 7, 9, 5, 3));
    expect(formatDate()).toBe('2025-03-07 09:05:03');
  });

  it('takes another pattern, and says "Invalid Date" for what is no date', () => {
    expect(formatDate(new Date(2025, 0, 2), 'DD/MM/YYYY')).toBe('02/01/2025');
    expect(formatDate('not a date')).toBe('Invalid Date');
  });
});

describe('logger', () => {
  it('prefixes messages and hands the data over unchanged', () => {
    const info = vi.spyOn(console, 'info').mockImplementation(() => {});
    const data = { n: 1 };
    logger.info('loaded', data);
    expect(info).toHaveBeenCalledWith('[INFO] loaded', data);
    expect(info.mock.calls[0][1]).toBe(data);
  });

  it('writes the elapsed milliseconds of an action', () => {
    const debug = vi.spyOn(console, 'debug').mockImplementation(() => {});
    vi.useFakeTimers();
    const start = logger.action('CardItem.handleCopy');
    vi.advanceTimersByTime(250);
    logger.complete('CardItem.handleCopy', start);
    vi.useRealTimers();
    expect(debug).toHaveBeenLastCalledWith('[ACTION COMPLETE] CardItem.handleCopy (250ms)', undefined);
  });
});

describe('what a rejection sends to the native log', () => {
  const cyclic: Record<string, unknown> = {};
  cyclic.self = cyclic;
  it.each([
    ['a text as it is', 'plain text', 'plain text'],
    ['an object as compact JSON', { code: 7 }, '{"code":7}'],
    ['an error by name and message', new TypeError('bad'), 'TypeError: bad'],
    ['nothing', undefined, 'undefined'],
    ['a cycle', cyclic, '[object Object]'],
  ])('%s', (_, reason, expected) => {
    expect(rejectionMessage(reason)).toBe(expected);
  });
});
