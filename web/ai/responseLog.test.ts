import { beforeEach, describe, expect, it, vi } from 'vitest';
import { resetFakes, storage } from '../shell/testing/serviceFakes';
import {
  ensureApiResponsesTable,
  initializeApiResponsesStore,
  keptIds,
  MAX_LOG_CHARS,
  MAX_LOGGED_RESPONSES,
  newResponseId,
  saveApiResponse,
  storeApiResponse,
} from './responseLog';

const log = () => JSON.parse(storage.getItem('api_responses')!);

beforeEach(() => {
  resetFakes();
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('response log', () => {
  it.each([
    ['a random value near 0', () => 0],
    ['a random value near 1', () => 0.999999999],
    ['a value with a short base-36 form', () => 0.5],
  ])('ids always end in seven base-36 characters: %s', (_, random) => {
    expect(newResponseId('summarize', 1700000000000, random)).toMatch(/^summarize_1700000000000_[0-9a-z]{7}$/);
  });

  it('start-up creates the entry once and leaves an existing one, even a corrupt one, alone', async () => {
    await ensureApiResponsesTable();
    await initializeApiResponsesStore();
    expect(log()).toEqual({ responses: {}, lastUpdated: expect.any(Number) });
    expect(console.info).toHaveBeenCalledTimes(1);
    storage.setItem('api_responses', 'corrupt');
    await ensureApiResponsesTable();
    await initializeApiResponsesStore();
    expect(storage.getItem('api_responses')).toBe('corrupt');
  });

  it('records an answer with its parsed metadata, {} for empty metadata text', async () => {
    await storeApiResponse('improve', 'Better text', '');
    await storeApiResponse('research', 'Found', '{"sources":3}');
    const records = Object.entries(log().responses);
    expect(records.map(([id]) => id.split('_')[0])).toEqual(['improve', 'research']);
    expect(records.map(([, r]) => r)).toEqual([
      { success: true, data: { result: 'Better text', metadata: {} } },
      { success: true, data: { result: 'Found', metadata: { sources: 3 } } },
    ]);
  });

  it('keeps only the newest answers', async () => {
    for (let i = 0; i < MAX_LOGGED_RESPONSES + 5; i += 1)
      await saveApiResponse(`custom_${i}_aaaaaaa`, { success: true, data: { result: String(i), metadata: {} } });
    const ids = Object.keys(log().responses);
    expect(ids).toHaveLength(MAX_LOGGED_RESPONSES);
    expect(ids[0]).toBe('custom_5_aaaaaaa');
    expect(ids.at(-1)).toBe(`custom_${MAX_LOGGED_RESPONSES + 4}_aaaaaaa`);
  });

  it('stays within its size bound: large answers push out the oldest, one too large for the log is not kept', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const big = 'x'.repeat(Math.floor(MAX_LOG_CHARS / 3));
    for (let i = 0; i < 5; i += 1) await saveApiResponse(`custom_${i}_aaaaaaa`, { success: true, data: { result: big, metadata: {} } });
    expect(Object.keys(log().responses)).toEqual(['custom_3_aaaaaaa', 'custom_4_aaaaaaa']);
    expect(storage.getItem('api_responses')!.length).toBeLessThanOrEqual(MAX_LOG_CHARS);
    await saveApiResponse('custom_5_aaaaaaa', { success: true, data: { result: 'y'.repeat(MAX_LOG_CHARS), metadata: {} } });
    expect(Object.keys(log().responses)).toEqual(['custom_3_aaaaaaa', 'custom_4_aaaaaaa']);
    expect(vi.mocked(console.warn).mock.calls.map((c) => String(c[0]))).toEqual([expect.stringMatching(/custom_5_aaaaaaa is too large/)]);
  });

  it.each([
    ['both bounds loose', 10, 10_000, ['a', 'b', 'c']],
    ['the count', 2, 10_000, ['b', 'c']],
    ['the size, counted as stored text', 10, 45 + 3 * 57 - 1, ['b', 'c']],
    ['a size that holds one', 10, 45 + 2 * 57 - 1, ['c']],
  ])('keeps the newest within %s', (_, count, chars, kept) => {
    const record = { success: true as const, data: { result: 'r', metadata: {} } };
    expect(keptIds({ responses: { a: record, b: record, c: record }, lastUpdated: 0 }, count, chars)).toEqual(kept);
  });

  it.each([
    ['text cut short', '{"responses":'],
    ['no record map', '{"responses":null}'],
    ['a list', '[1,2]'],
    ['a text', '"log"'],
    ['no JSON at all', '{oops'],
  ])('a damaged log (%s) is set aside once and the next answers are logged afresh', async (_, damaged) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    storage.setItem('api_responses', damaged);
    await storeApiResponse('custom', 'first', '');
    await storeApiResponse('custom', 'second', '');
    expect(Object.values(log().responses).map((r) => (r as { data: { result: string } }).data.result)).toEqual(['first', 'second']);
    expect(storage.getItem('api_responses.damaged')).toBe(damaged);
    expect(warn).toHaveBeenCalledTimes(1);
    expect(String(warn.mock.calls[0][0])).toMatch(/response log was damaged and starts afresh; the damaged log is kept as api_responses.damaged/);
    expect(console.error).not.toHaveBeenCalled();
  });
});
