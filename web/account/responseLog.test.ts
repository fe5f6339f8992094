import { beforeEach, describe, expect, it, vi } from 'vitest';
import { resetFakes, storage } from './testing/fakes';
import {
  ensureApiResponsesTable,
  initializeApiResponsesStore,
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

  it('a corrupt entry fails the write and is not replaced', async () => {
    storage.setItem('api_responses', '{oops');
    await expect(storeApiResponse('custom', 'x', '')).rejects.toThrow();
    expect(storage.getItem('api_responses')).toBe('{oops');
    const lines = vi.mocked(console.error).mock.calls.map((c) => String(c[0]));
    expect(lines).toEqual([expect.stringMatching(/Failed to save API response with ID custom_/), '[ERROR] Failed to store API response']);
  });
});
