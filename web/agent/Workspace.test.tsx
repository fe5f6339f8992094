// @vitest-environment jsdom
import '../shell/testing/dom';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { App as KitApp } from 'antd';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

const written = vi.hoisted(() => [] as string[]);
vi.mock('../platform/core', async (orig) => ({ ...(await orig<object>()), ...(await import('../shell/testing/serviceFakes')).core }));
vi.mock('../platform/settings', async () => (await import('../shell/testing/serviceFakes')).settings);
vi.mock('../platform/http', async () => ({ fetch: (await import('../shell/testing/serviceFakes')).http.fetch }));
vi.mock('../platform/clipboard', () => ({ writeText: vi.fn(async (v: string) => void written.push(v)) }));

import { http, listeners, resetFakes } from '../shell/testing/serviceFakes';
import { sendAgentRequest } from '../ai';
import { changeLanguage, initTranslations } from '../shell/language/i18n';
import { forgetLatestResults, followAgentResults } from './latestResults';
import { simpleApiResponsesStore } from './responsesStore';
import { Workspace } from './Workspace';

// The channel between windows brings its messages later than the events do,
// in their order: the race a long answer runs against its status, decided.
const Channel = globalThis.BroadcastChannel;
globalThis.BroadcastChannel = class SlowChannel extends Channel {
  set onmessage(handler: ((e: MessageEvent) => void) | null) {
    super.onmessage = handler && ((e: MessageEvent) => void setTimeout(() => handler.call(this, e), 50));
  }
  get onmessage() {
    return super.onmessage;
  }
};

let root: Root | null = null;
let host: HTMLElement;
const $ = (sel: string) => host.querySelector<HTMLElement>(sel);
const send = (event: string, payload: unknown) => act(async () => (listeners.get(event) ?? []).forEach((h) => h({ event, payload })));
const answer = (result: string, agentType?: string) => ({ success: true, ...(agentType ? { agentType } : {}), data: { result, metadata: {} } });

async function mount(initialTab?: string) {
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
  await act(async () =>
    root!.render(
      <KitApp>
        <Workspace initialTab={initialTab} />
      </KitApp>,
    ),
  );
}

const body = () => ({
  spinner: !!$('.workspace-loading .ant-spin'),
  welcome: $('.result-content h1')?.textContent ?? null,
  agent: $('.agent-type-name')?.textContent ?? null,
  icon: $('.agent-icon')?.className.split(' ')[0] ?? null,
  empty: $('.empty-state')?.textContent ?? null,
  recent: $('.recent-title')?.textContent ?? null,
});

beforeAll(() => {
  initTranslations();
});

beforeEach(async () => {
  resetFakes();
  forgetLatestResults();
  await followAgentResults();
  written.length = 0;
  await changeLanguage('en-US');
  for (const level of ['log', 'debug', 'info'] as const) vi.spyOn(console, level).mockImplementation(() => {});
});

afterEach(async () => {
  if (root) await act(async () => root!.unmount());
  root = null;
  host?.remove();
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

describe('the results view', { timeout: 30000 }, () => {
  it('welcomes on both tabs until an answer is held', async () => {
    await mount('recent');
    expect(body()).toMatchObject({ welcome: 'Welcome to Tervox AI Agent', recent: null });
  });

  it('shows an answer that arrived while no results view was mounted', async () => {
    await send('ai-response-status-changed', { status: 'loading' });
    await send('ai-response-updated', { response: answer('# Done', 'summarize') });
    await send('ai-response-status-changed', { status: 'success' });
    await mount('results');
    expect(body()).toMatchObject({ spinner: false, welcome: 'Done', agent: 'Summarize', icon: 'i-lucide:file-text' });
  });

  it('spins while loading, and a failure says so instead of showing the earlier answer as its own', async () => {
    await mount('results');
    await send('ai-response-updated', { response: answer('# First', 'research') });
    await send('ai-response-status-changed', { status: 'loading' });
    expect(body().spinner).toBe(true);
    await send('ai-response-status-changed', { status: 'error' });
    expect(body()).toMatchObject({ spinner: false, welcome: null, agent: null });
    expect($('.workspace-failed')?.textContent).toContain('The request failed');
    await act(async () => $('.copy-button')!.click());
    expect(written).toEqual([]);
    await send('ai-response-status-changed', { status: 'loading' });
    await send('ai-response-updated', { response: answer('# Second', 'research') });
    await send('ai-response-status-changed', { status: 'success' });
    expect(body()).toMatchObject({ welcome: 'Second' });
    expect($('.workspace-failed')).toBeNull();
  });

  it('never shows the earlier answer under the success of a long one', async () => {
    await mount('results');
    http.replies.push({ status: 200, body: '# First' });
    await act(() => sendAgentRequest('summarize', 'x'));
    await vi.waitFor(() => expect(body().welcome).toBe('First'), { timeout: 10_000 });

    let reply = (_: Response) => {};
    http.fetch.mockImplementationOnce(() => new Promise<Response>((resolve) => (reply = resolve)));
    // Rendered as it comes, not batched in one step.
    const reactAct = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };
    reactAct.IS_REACT_ACT_ENVIRONMENT = false;
    try {
      const request = sendAgentRequest('summarize', 'x');
      await vi.waitFor(() => expect(body().spinner).toBe(true), { timeout: 10_000 });
      // Each state the view goes through once the answer is in.
      const seen: string[] = [];
      const observer = new MutationObserver(() => {
        const state = body().spinner ? 'loading' : (body().welcome ?? 'other');
        if (seen.at(-1) !== state) seen.push(state);
      });
      observer.observe(host, { subtree: true, childList: true, characterData: true });
      reply(new Response(`# Long\n\n${'word '.repeat(20_000)}`));
      await request;
      await vi.waitFor(() => expect(body().welcome).toBe('Long'), { timeout: 10_000 });
      observer.disconnect();
      expect(seen).toEqual(['Long']);
    } finally {
      reactAct.IS_REACT_ACT_ENVIRONMENT = true;
    }
  });

  it.each([
    ['a result that is a number', { success: true, data: { result: 42, metadata: {} } }],
    ['a result that is an object', { success: true, data: { result: { text: 'x' } } }],
    ['data that is a text', { success: true, data: 'x' }],
    ['no object at all', 'x'],
  ])('refuses %s and keeps what it held, logging it once', async (_, bad) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await mount('results');
    await send('ai-response-updated', { response: answer('# Held', 'research') });
    await send('ai-response-updated', { response: bad });
    expect(body()).toMatchObject({ welcome: 'Held', agent: 'Research' });
    expect(warn.mock.calls.filter((c) => /AI result .* refused/.test(String(c[1])))).toHaveLength(1);
  });

  it('shows a long answer a part at a time, and Copy takes the text of all of it, however much is shown', async () => {
    const paragraphs = Array.from({ length: 1500 }, (_, i) => `Paragraph **${i}** of the answer.`);
    const long = paragraphs.join('\n\n');
    await mount('results');
    await send('ai-response-updated', { response: answer(long, 'research') });
    await vi.waitFor(() => expect($('.answer-more-button')).not.toBeNull(), { timeout: 10_000 });
    const shown = () => host.querySelectorAll('.result-content p').length;
    const first = shown();
    expect(first).toBeGreaterThan(0);
    expect(first).toBeLessThan(paragraphs.length);
    expect($('.answer-more-note')?.textContent).toMatch(/\d+% of it is shown/);
    const readerText = paragraphs.map((p) => p.replace(/\*\*/g, '')).join('\n');
    await act(async () => $('.copy-button')!.click());
    await vi.waitFor(() => expect(written).toEqual([readerText]), { timeout: 10_000 });
    while ($('.answer-more-button')) {
      await act(async () => $('.answer-more-button')!.click());
      await vi.waitFor(() => expect($('.answer-more .ant-spin')).toBeNull(), { timeout: 10_000 });
    }
    expect(shown()).toBe(paragraphs.length);
    expect([...host.querySelectorAll('.result-content p strong')].at(-1)?.textContent).toBe('1499');
    await act(async () => $('.copy-button')!.click());
    await vi.waitFor(() => expect(written).toEqual([readerText, readerText]), { timeout: 10_000 });
  });

  it.each([
    ['without an agent type: the fallback icon and no name', answer('text'), 'i-lucide:message-square', ''],
    ['from My Prompts: the fallback icon and its own name', answer('text', 'myprompts_agent'), 'i-lucide:message-square', 'My Prompts'],
  ])('names the agent of a result %s', async (_, response, icon, name) => {
    await mount('results');
    await send('ai-response-updated', { response });
    expect(body()).toMatchObject({ icon, agent: name });
  });

  it('an empty answer says so, and Copy warns and writes nothing', async () => {
    await mount('results');
    await send('ai-response-updated', { response: answer('', 'improve') });
    expect(body().empty).toBe('The answer came back empty.');
    await act(async () => $('.copy-button')!.click());
    expect(written).toEqual([]);
    expect(document.body.textContent).toContain('No content to copy');
  });

  it.each([
    ['results', 'A bold word'],
    ['recent', 'A **bold** word'],
  ])('Copy on the %s tab takes %j', async (tab, expected) => {
    await mount(tab);
    await send('ai-response-updated', { response: answer('A **bold** word', 'custom') });
    await act(async () => $('.copy-button')!.click());
    expect(written).toEqual([expected]);
  });

  it('a record chosen from the store shows on the results tab', async () => {
    await mount('recent');
    await send('ai-response-updated', { response: answer('old') });
    expect(body().recent).toBe('Recent answers');
    simpleApiResponsesStore.state.responses = [{ id: 'r1', agentType: 'translate', outputContent: '# Chosen', createTime: 0 }];
    simpleApiResponsesStore.selectResponse('r1');
    await send('simple-api-responses-store-changed', {});
    expect(body()).toMatchObject({ welcome: 'Chosen', agent: 'Translate', recent: null });
    simpleApiResponsesStore.state.responses = [];
    simpleApiResponsesStore.selectResponse(null);
  });
});
