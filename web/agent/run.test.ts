import { describe, expect, it, vi } from 'vitest';

vi.mock('../platform/core', async () => (await import('../shell/testing/serviceFakes')).core);
vi.mock('../platform/settings', async () => (await import('../shell/testing/serviceFakes')).settings);
vi.mock('../platform/http', async () => ({ fetch: (await import('../shell/testing/serviceFakes')).http.fetch }));

import { getCurrentResponse, getCurrentStatus, sendAgentRequest } from '../ai';
import { bodyText, core, http, resetFakes } from '../shell/testing/serviceFakes';
import { directRunQuery, withSavedQuery } from './agents';
import { forgetLatestResults, followAgentResults, latestResponse, latestStatus } from './latestResults';
import { RESULTS_VIEW, defaultRunDeps, runDirect, runWithQuery, type RunDeps } from './run';

const entry = { value: 'clause 7', search: 'clause 7', count: 8, group: 'text' };

function deps(over: Partial<RunDeps> = {}) {
  const calls: string[] = [];
  const d: RunDeps & { sent: unknown[][] } = {
    sent: [],
    showStudio: vi.fn(async () => void calls.push('studio')),
    readText: vi.fn(async () => (calls.push('read'), entry)),
    send: vi.fn(async (...args: unknown[]) => {
      calls.push('send');
      d.sent.push(args);
      return { success: true, data: { result: '', metadata: {} } };
    }),
    email: () => 'dana@firm.example',
    log: vi.fn(),
    ...over,
  };
  return { d, calls };
}

describe('a direct run', () => {
  it('brings the studio forward, then sends the clipboard text with the saved query', async () => {
    const { d, calls } = deps();
    const marks: Array<string | null> = [];
    await runDirect('summarize', 'Summarize', 'in three lines', (m) => marks.push(m), d);
    expect(calls).toEqual(['studio', 'read', 'send']);
    expect(d.sent).toEqual([['summarize', entry, 'in three lines', 'dana@firm.example', 'Text_Selection']]);
    expect(marks).toEqual(['Summarize', null]);
  });

  it('sends nothing when the clipboard cannot be read, and clears its mark', async () => {
    const { d } = deps({ readText: vi.fn(async () => Promise.reject(new Error('no text'))) });
    const marks: Array<string | null> = [];
    await runDirect('improve', 'Improve', undefined, (m) => marks.push(m), d);
    expect(d.send).not.toHaveBeenCalled();
    expect(marks).toEqual(['Improve', null]);
    expect(d.log).toHaveBeenCalledWith('Agent error:', expect.any(Error));
  });

  it('opens the results view, not the dashboard', () => {
    expect(RESULTS_VIEW).toBe('agents/workspace');
  });
});

describe('a run with a query for this execution', () => {
  it('sends the trimmed text and answers that the editor may close', async () => {
    const { d } = deps();
    const marks: Array<string | null> = [];
    expect(await runWithQuery('auto_agent', '  list the parties  ', (m) => marks.push(m), d)).toBe(true);
    expect(d.sent).toEqual([['auto_agent', entry, 'list the parties', 'dana@firm.example', 'Text_Selection']]);
    expect(marks).toEqual([null, null]);
  });

  it('keeps the editor open when the clipboard cannot be read', async () => {
    const { d } = deps({ readText: vi.fn(async () => Promise.reject(new Error('no text'))) });
    expect(await runWithQuery('custom', 'q', () => {}, d)).toBe(false);
    expect(d.send).not.toHaveBeenCalled();
    expect(d.showStudio).toHaveBeenCalled();
  });
});

describe('saved queries on the wire', () => {
  it.each([
    ['nothing saved sends an empty query', {}, ''],
    ['a blank save dropped the key, so again an empty query', withSavedQuery({ summarize: 'short' }, 'summarize', '  '), ''],
    ['a saved text goes out as it was saved', withSavedQuery({}, 'summarize', ' in three lines '), 'in three lines'],
  ])('%s', async (_, map, customQuery) => {
    resetFakes();
    http.replies.push({ status: 200, body: 'ok' });
    const d: RunDeps = { ...defaultRunDeps, showStudio: async () => {}, readText: async () => entry, send: sendAgentRequest, email: () => '' };
    await runDirect('summarize', 'Summarize', directRunQuery(map, 'summarize'), () => {}, d);
    expect(JSON.parse(bodyText(http.sent[0])).customQuery).toBe(customQuery);
  });
});

describe('the answer a results view starts with', () => {
  it('is the last one broadcast by any window, with its status', async () => {
    resetFakes();
    forgetLatestResults();
    await followAgentResults();
    // Before anything is heard: this window's own last result and status.
    expect([latestResponse(), latestStatus()]).toEqual([getCurrentResponse(), getCurrentStatus()]);
    const answer = { success: true, agentType: 'translate', data: { result: 'שלום', metadata: {} } };
    await core.emit('ai-response-status-changed', { status: 'loading' });
    expect(latestStatus()).toBe('loading');
    await core.emit('ai-response-updated', { response: answer });
    await core.emit('ai-response-status-changed', { status: 'success' });
    // A later failure changes the status only; an event without its member changes nothing.
    await core.emit('ai-response-status-changed', { status: 'error' });
    await core.emit('ai-response-updated', {});
    await core.emit('ai-response-status-changed', {});
    expect([latestResponse(), latestStatus()]).toEqual([answer, 'error']);
  });
});
