import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../platform/core', async () => (await import('../shell/testing/serviceFakes')).core);
vi.mock('../platform/http', async () => ({ fetch: (await import('../shell/testing/serviceFakes')).http.fetch }));
vi.mock('../platform/settings', async () => (await import('../shell/testing/serviceFakes')).settings);
vi.mock('../platform/credentials', async () => (await import('../shell/testing/serviceFakes')).credentials);

import { bodyText, emitted, http, listeners, resetFakes, settings, storage } from '../shell/testing/serviceFakes';
import { resetStores } from '../shell/testing/mocks';
import { globalStore } from '../shell/stores/stores';
import {
  cleanAgentReply,
  getCurrentResponse,
  getCurrentStatus,
  hasValidInputContent,
  listenAIResponses,
  listenAIStatus,
  loadCustomQueries,
  readGenericReply,
  saveCustomQueries,
  sendAgentRequest,
  sendDocumentRequest,
  sendGenericRequest,
  sendImproveInstructionsRequest,
  type DocumentFile,
} from './aiClient';
import { authStore } from '../account';
import { CHANNEL_ANSWER_CHARS } from './answerChannel';

const file = (name: string, bytes: number[], type = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document'): DocumentFile => ({
  name,
  type,
  size: bytes.length,
  arrayBuffer: async () => new Uint8Array(bytes).buffer,
});

// Bytes as one character each, so a body can be cut with text operations and put back.
const latin1 = (bytes: Uint8Array) => Array.from(bytes, (b) => String.fromCharCode(b)).join('');
const bytesOf = (text: string) => Array.from(text, (c) => c.charCodeAt(0));

const statusEvents = () =>
  emitted
    .filter((e) => e.event.startsWith('ai-response-'))
    .map((e) => (e.event === 'ai-response-updated' ? 'updated' : (e.payload as { status: string }).status));

const loggedIds = () => Object.keys(JSON.parse(storage.getItem('api_responses') ?? '{"responses":{}}').responses);

beforeEach(() => {
  resetFakes();
  resetStores();
  globalStore.appearance.language = 'he-IL';
  authStore.isAuthenticated = true;
  authStore.userInfo = { id: 7, username: 'dana', email: 'dana@example.com', displayName: 'Dana' };
  storage.setItem('auth_token', 'tok-1');
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'debug').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('request bodies', () => {
  it('sends the agent form with its fields in order, to the task path, as JSON', async () => {
    http.replies.push({ status: 200, body: '"ok"' });
    await sendAgentRequest('summarize', '  keep  my spaces ', 'be brief');
    const [sent] = http.sent;
    expect(sent.url).toBe('https://svc.test/webhook/v2');
    expect(sent.headers).toEqual([['Content-Type', 'application/json']]);
    expect(bodyText(sent)).toBe(
      JSON.stringify({
        agentType: 'summarize',
        inputContent: '  keep  my spaces ',
        inputType: 'Text_Selection',
        customQuery: 'be brief',
        output_language: 'he-IL',
        userEmail: 'dana@example.com',
        userToken: 'tok-1',
      }),
    );
    // Every request carries both time limits.
    expect(sent.init.connectTimeout).toBeGreaterThan(0);
    expect(sent.init.timeout).toBeGreaterThan(0);
  });

  it.each([
    ['a given address wins', 'other@example.com', true, 'other@example.com'],
    ['the signed-in user otherwise', undefined, true, 'dana@example.com'],
    ['empty when nobody is signed in', undefined, false, ''],
  ])('agent e-mail: %s', async (_, given, signedIn, expected) => {
    if (!signedIn) authStore.userInfo = null;
    await sendAgentRequest('translate', 'text', undefined, given);
    expect(JSON.parse(bodyText(http.sent[0])).userEmail).toBe(expected);
  });

  it('takes the text of a clipboard record and sends an empty token and default language when absent', async () => {
    storage.removeItem('auth_token');
    (globalStore.appearance as { language: unknown }).language = null;
    await sendAgentRequest('improve', { value: 'from clipboard', search: 'from clipboard', group: 'text' });
    const body = JSON.parse(bodyText(http.sent[0]));
    expect(body.inputContent).toBe('from clipboard');
    expect(body.userToken).toBe('');
    expect(body.output_language).toBe('en-US');
    expect(body.customQuery).toBe('');
  });

  it('sends the improve-instructions record through the generic form, fields in order', async () => {
    http.replies.push({ status: 200, body: '[]' });
    const r = await sendImproveInstructionsRequest('make it formal', undefined, 'lease.docx');
    expect(bodyText(http.sent[0])).toBe(
      JSON.stringify({
        userToken: 'tok-1',
        userEmail: 'dana@example.com',
        agentType: 'doc_instructions',
        inputType: 'Text_Entered',
        customQuery: '',
        responseLang: 'he-IL',
        inputContent: 'make it formal',
      }),
    );
    expect(r.agentType).toBe('doc_instructions');
  });

  it('sends a generic record field for field as the caller built it', async () => {
    const record = { userToken: 't', userEmail: 'e', agentType: 'prompt_improver', inputType: 'Text_Entered', customQuery: '', responseLang: 'en-US', inputContent: 'x' };
    await sendGenericRequest(record);
    expect(bodyText(http.sent[0])).toBe(JSON.stringify(record));
  });

  it.each([
    ['generation: one file, no second part', 'doc_architect', true, ['agent', 'email', 'instructions', 'file', 'userToken', 'responseLang', 'inputType']],
    ['comparison: the second file after the first', 'doc_compare', true, ['agent', 'email', 'instructions', 'file', 'file2', 'userToken', 'responseLang', 'inputType']],
    ['comparison without a second file', 'doc_compare', false, ['agent', 'email', 'instructions', 'file', 'userToken', 'responseLang', 'inputType']],
  ])('document form, %s', async (_, agent, withSecond, names) => {
    http.replies.push({ status: 200, body: '{"message":"queued"}' });
    const bytes = [0x50, 0x4b, 0x03, 0x04, 0x00, 0xff, 0x0d, 0x0a];
    await sendDocumentRequest(file('old "v1".docx', bytes), 'compare them', undefined, agent, withSecond ? file('new.docx', [1, 2, 3]) : undefined);
    const sent = http.sent[0];
    const [[header, type]] = sent.headers;
    expect(header).toBe('Content-Type');
    const boundary = /^multipart\/form-data; boundary=(.+)$/.exec(type)![1];
    const raw = latin1(sent.body as Uint8Array);
    const parts = raw.split(`--${boundary}`).slice(1, -1);
    expect(parts.map((p: string) => /name="([^"]*)"/.exec(p)![1])).toEqual(names);
    const fields = Object.fromEntries(parts.map((p: string) => [/name="([^"]*)"/.exec(p)![1], p.slice(p.indexOf('\r\n\r\n') + 4, -2)]));
    expect(fields).toMatchObject({ agent, email: 'dana@example.com', instructions: 'compare them', userToken: 'tok-1', responseLang: 'he-IL', inputType: 'Text_Entered' });
    // The file part keeps its name (quotes escaped), its type and its exact bytes.
    const filePart = parts[3];
    expect(filePart).toContain('filename="old %22v1%22.docx"');
    expect(filePart).toContain('Content-Type: application/vnd.openxmlformats-officedocument.wordprocessingml.document');
    expect(bytesOf(fields.file)).toEqual(bytes);
    expect(raw.endsWith(`--${boundary}--\r\n`)).toBe(true);
  });
});

describe('reading replies', () => {
  it.each([
    ['a JSON string', JSON.stringify('line one\nline "two"'), 'line one\nline "two"'],
    ['a JSON object stays its own text', '{"data":{"metadata":{"k":1}},"x":"a\\"b"}', '{"data":{"metadata":{"k":1}},"x":"a"b"}'],
    ['plain text with \\n and quotes', 'First.\\nSecond \\"quoted\\"\\ttab\\r', 'First.\nSecond "quoted"\ttab'],
    ['a quoted text that is not JSON', '"raw\nbreak\\n"', 'raw\nbreak\n'],
    ['an empty body', '', ''],
  ])('agent reply: %s', (_, reply, expected) => {
    expect(cleanAgentReply(reply)).toBe(expected);
  });

  it.each([
    ['content and title', '[{"responseContent":"Better","responseTitle":"T"}]', 'Better', 'T'],
    ['escape sequences are decoded, not dropped', JSON.stringify([{ responseContent: 'a\\nb \\"q\\" \\\\ c\\td' }]), 'a\nb "q" \\ c\td', ''],
    ['a lone backslash stays', JSON.stringify([{ responseContent: 'C:\\Users' }]), 'C:\\Users', ''],
    ['an empty list is the reply itself', '[]', '[]', ''],
    ['a first element without content keeps its title', '[{"responseTitle":"Only title"}]', '[{"responseTitle":"Only title"}]', 'Only title'],
    ['an object', '{"a":1}', '{"a":1}', ''],
  ])('generic reply: %s', (_, reply, result, title) => {
    const read = readGenericReply(reply);
    expect(read.result).toBe(result);
    expect(read.metadata).toEqual({ originalResponse: JSON.parse(reply), responseTitle: title });
  });

  it.each([
    ['non-JSON text', 'just text'],
    ['JSON null', 'null'],
    ['JSON zero', '0'],
  ])('generic reply without metadata: %s', (_, reply) => {
    expect(readGenericReply(reply)).toEqual({ result: reply, metadata: {} });
  });

  it('reads the agent metadata from data.metadata and logs the answer', async () => {
    http.replies.push({ status: 200, body: '{"data":{"metadata":{"sources":2}}}' });
    const r = await sendAgentRequest('research', 'q');
    // The results view names the agent from the result.
    expect(r).toEqual({ success: true, agentType: 'research', data: { result: '{"data":{"metadata":{"sources":2}}}', metadata: { sources: 2 } } });
    expect(loggedIds()).toHaveLength(1);
    expect(loggedIds()[0]).toMatch(/^research_\d+_[0-9a-z]{7}$/);
  });

  it.each([
    ['an acknowledgement', '{"message":"Sent to your inbox"}', 'Sent to your inbox', { message: 'Sent to your inbox' }],
    ['an empty object', '{}', 'Document processing request submitted successfully.', {}],
  ])('document reply: %s', async (_, body, result, metadata) => {
    http.replies.push({ status: 200, body });
    const r = await sendDocumentRequest(file('a.docx', [1]), 'go');
    expect(r).toEqual({ success: true, data: { result, metadata } });
    expect(loggedIds()).toHaveLength(0); // documents are not logged
  });
});

describe('failures and events', () => {
  it.each([
    ['agent, reply status 500', () => sendAgentRequest('summarize', 'x'), { status: 500 }, 'Error: API request failed with status 500'],
    ['agent, transport failure', () => sendAgentRequest('summarize', 'x'), { fail: 'connection refused' }, 'Error: connection refused'],
    ['generic, reply status 404', () => sendGenericRequest({ userToken: '', userEmail: '', agentType: 'prompt_generator', inputType: 'Text_Entered', customQuery: '', responseLang: 'en-US', inputContent: 'x' }), { status: 404 }, 'Error: API request failed with status 404'],
    ['generic, transport failure', () => sendGenericRequest({ userToken: '', userEmail: '', agentType: 'prompt_generator', inputType: 'Text_Entered', customQuery: '', responseLang: 'en-US', inputContent: 'x' }), { fail: 'request timed out: after 1500 ms' }, 'Error: request timed out: after 1500 ms'],
    ['improve, transport failure', () => sendImproveInstructionsRequest('x'), { fail: 'request timed out: after 1500 ms' }, 'Error: request timed out: after 1500 ms'],
    ['document, transport failure', () => sendDocumentRequest(file('a.docx', [1]), 'x'), { fail: 'request timed out: after 1500 ms' }, 'Error: request timed out: after 1500 ms'],
    ['agent, a failure without a message', () => sendAgentRequest('summarize', 'x'), { fail: new Error('') }, 'Error: Unknown error occurred while processing request'],
    ['document, a failure without a message', () => sendDocumentRequest(file('a.docx', [1]), 'x'), { fail: new Error('') }, 'Error: Unknown error occurred while processing document request'],
    ['document, reply not JSON', () => sendDocumentRequest(file('a.docx', [1]), 'x'), { status: 200, body: 'not json' }, /^Error: .*JSON/],
  ])('%s: loading then error, nothing logged, the current response kept', async (_, send, reply, text) => {
    http.replies.push({ status: 200, body: '"earlier"' });
    await sendAgentRequest('summarize', 'first');
    const before = getCurrentResponse();
    emitted.length = 0;
    storage.removeItem('api_responses');

    http.replies.push(reply as never);
    const r = await send();
    expect(r.success).toBe(false);
    expect(r.data.metadata).toEqual({});
    if (typeof text === 'string') expect(r.data.result).toBe(text);
    else expect(r.data.result).toMatch(text);
    expect(statusEvents()).toEqual(['loading', 'error']);
    expect(getCurrentResponse()).toBe(before);
    expect(getCurrentStatus()).toBe('error');
    expect(storage.getItem('api_responses')).toBeNull();
  });

  it.each([['empty', ''], ['blank', ' \n\t '], ['a record with blank texts', { value: ' ', search: '' }], ['nothing', undefined]])(
    'an agent request with %s input sends nothing and only "error"',
    async (_, input) => {
      const r = await sendAgentRequest('summarize', input as string);
      expect(r).toEqual({ success: false, data: { result: 'Error: No valid input content available', metadata: {} } });
      expect(http.sent).toHaveLength(0);
      expect(statusEvents()).toEqual(['error']);
    },
  );

  it('an answered request sends loading, the result, then success', async () => {
    http.replies.push({ status: 200, body: 'done' });
    const r = await sendAgentRequest('custom', 'x');
    expect(statusEvents()).toEqual(['loading', 'updated', 'success']);
    expect(emitted.find((e) => e.event === 'ai-response-updated')!.payload).toMatchObject({ response: r });
    expect(getCurrentResponse()).toEqual(r);
  });

  const generic = (inputContent = 'x') =>
    sendGenericRequest({ userToken: '', userEmail: '', agentType: 'prompt_improver', inputType: 'Text_Entered', customQuery: '', responseLang: 'en-US', inputContent });
  const big = 'z'.repeat(CHANNEL_ANSWER_CHARS);

  it.each([
    ['a short answer by event too', () => sendAgentRequest('custom', 'x'), 'x'.repeat(CHANNEL_ANSWER_CHARS - 100), true],
    ['a long answer over the channel alone', () => sendAgentRequest('custom', 'x'), 'y'.repeat(CHANNEL_ANSWER_CHARS), false],
    ['a short text with a long original reply over the channel alone', generic, JSON.stringify([{ responseContent: 'ok', responseTitle: 't', notes: big }]), false],
    ['a document reply that is long over the channel alone', () => sendDocumentRequest(file('a.docx', [1]), 'x'), JSON.stringify({ message: 'ok', echo: big }), false],
  ])('every listener of the window hears %s', async (_, send, body, byEvent) => {
    const heard: string[][] = [[], []];
    const stops = await Promise.all(heard.map((list) => listenAIResponses((r) => list.push(r.data.result))));
    try {
      http.replies.push({ status: 200, body });
      const r = await send();
      await vi.waitFor(() => expect(heard).toEqual([[r.data.result], [r.data.result]]));
      expect(statusEvents()).toEqual(byEvent ? ['loading', 'updated', 'success'] : ['loading', 'success']);
    } finally {
      for (const stop of stops) stop();
    }
  });

  it('a window hears each answer before the status that follows it, however late the channel brings it', async () => {
    const heard: string[] = [];
    const stops = await Promise.all([
      listenAIResponses((r) => heard.push(r.data.result.slice(0, 5))),
      listenAIStatus((status) => heard.push(status)),
    ]);
    try {
      for (const body of ['short', 'long '.repeat(CHANNEL_ANSWER_CHARS / 4)]) {
        http.replies.push({ status: 200, body });
        await sendAgentRequest('custom', 'x');
      }
      await vi.waitFor(() => expect(heard).toHaveLength(6));
      expect(heard).toEqual(['loading', 'short', 'success', 'loading', 'long ', 'success']);
    } finally {
      for (const stop of stops) stop();
    }
  });

  it('a status or answer that only an event carried is still heard', async () => {
    const heard: string[] = [];
    const stops = await Promise.all([
      listenAIResponses((r) => heard.push(r.data.result)),
      listenAIStatus((status) => heard.push(status)),
    ]);
    try {
      for (const h of listeners.get('ai-response-status-changed') ?? []) h({ event: 'ai-response-status-changed', payload: { status: 'loading' } });
      for (const h of listeners.get('ai-response-updated') ?? []) h({ event: 'ai-response-updated', payload: { response: { success: true, data: { result: 'from afar', metadata: {} } } } });
      expect(heard).toEqual(['loading', 'from afar']);
    } finally {
      for (const stop of stops) stop();
    }
  });

  it('an answer still succeeds when the response log cannot be written', async () => {
    storage.setItem('api_responses', 'not json');
    http.replies.push({ status: 200, body: '[{"responseContent":"ok"}]' });
    const r = await sendGenericRequest({ userToken: '', userEmail: '', agentType: 'prompt_improver', inputType: 'Text_Entered', customQuery: '', responseLang: 'en-US', inputContent: 'x' });
    expect(r).toMatchObject({ success: true, agentType: 'prompt_improver', data: { result: 'ok' } });
    expect(statusEvents()).toEqual(['loading', 'updated', 'success']);
  });

  it('an improve request with no instructions changes no status', async () => {
    const r = await sendImproveInstructionsRequest(undefined as unknown as string);
    expect(r.success).toBe(false);
    expect(statusEvents()).toEqual([]);
  });
});

describe('console lines', () => {
  it('never write the token, and write request and reply bodies in the test program only', async () => {
    const lines = () =>
      [console.info, console.debug, console.warn, console.error].flatMap((f) => vi.mocked(f).mock.calls.map((c) => JSON.stringify(c)));
    http.replies.push({ status: 200, body: 'secret answer' });
    await sendAgentRequest('summarize', 'private input');
    expect(lines().join('\n')).not.toMatch(/tok-1|private input|secret answer/);

    settings.values.testBuild = true;
    http.replies.push({ status: 200, body: 'secret answer' });
    await sendAgentRequest('summarize', 'private input');
    const all = lines().join('\n');
    expect(all).toMatch(/private input/);
    expect(all).toMatch(/"userToken":"Present"/);
    expect(all).not.toMatch(/tok-1/);
  });
});

describe('input and custom instructions', () => {
  it.each([
    ['text', 'a', true],
    ['blank text', '   ', false],
    ['record with value', { value: 'a' }, true],
    ['record with search only', { value: 3, search: 'a' }, true],
    ['record with neither', { value: '' }, false],
    ['number', 5, false],
    ['boolean', true, false],
    ['null', null, false],
  ])('hasValidInputContent: %s', (_, input, expected) => {
    expect(hasValidInputContent(input)).toBe(expected);
  });

  it.each([
    ['absent', null, {}],
    ['empty', '', {}],
    ['unreadable', '{oops', {}],
    ['a map', '{"custom":"be short"}', { custom: 'be short' }],
  ])('loading custom queries: %s', async (_, stored, expected) => {
    if (stored !== null) storage.setItem('custom_queries', stored);
    expect(await loadCustomQueries()).toEqual(expected);
  });

  it('saving replaces the whole map and passes a storage failure on', async () => {
    storage.setItem('custom_queries', '{oops');
    await saveCustomQueries({ improve: 'x' });
    expect(storage.getItem('custom_queries')).toBe('{"improve":"x"}');
    storage.failWrites = true;
    await expect(saveCustomQueries({})).rejects.toThrow();
  });
});
