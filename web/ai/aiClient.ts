// The one way to the AI service's task path: the four request forms, reading
// their replies, this window's current result and status, and the two events
// that carry them to every window (and the channel the pages hear them on).
import { emit, listen, type UnlistenFn } from '../platform/core';
import { fetch as nativeFetch } from '../platform/http';
import { aiTimeoutOverrideMs, isTestBuild, serviceAddresses } from '../platform/settings';
import { globalStore } from '../shell/stores/stores';
import { AIRequestStatus, readAIResult, readAIStatus, type AIResult } from './aiReply';
import { encodeMultipart, type FilePart, type FormField } from './multipart';
import { CHANNEL_ANSWER_CHARS, hearChannel, sendOnChannel, sentLength } from './answerChannel';
import { storeApiResponse } from './responseLog';
import { sessionToken, signedInEmail } from '../account';
import { logger } from '../shell/common/logger';
import { isObject } from '../i18n/tree';
import type { AgentRequest, CustomQueries, GenericRequest, InputRecord } from './agentTypes';

export { AIRequestStatus, type AIResult };

export const AI_EVENTS = {
  RESPONSE_UPDATED: 'ai-response-updated',
  STATUS_CHANGED: 'ai-response-status-changed',
} as const;

export const CUSTOM_QUERIES_KEY = 'custom_queries';
export const CONNECT_TIMEOUT_MS = 15_000;
// A hung service ends in a failure result, never an endless spinner.
export const REQUEST_TIMEOUT_MS = 180_000;

// ---- this window's state ---------------------------------------------------------

let currentResponse: AIResult | null = null;
let currentStatus: AIRequestStatus = AIRequestStatus.IDLE;

export const getCurrentResponse = (): AIResult | null => currentResponse;
export const getCurrentStatus = (): AIRequestStatus => currentStatus;

export function setCurrentResponse(result: AIResult): void {
  currentResponse = result;
  const long = sentLength(result) >= CHANNEL_ANSWER_CHARS;
  const onChannel = sendOnChannel({ response: result });
  if (long && onChannel) return;
  void emit(AI_EVENTS.RESPONSE_UPDATED, onChannel ? { response: result, onChannel } : { response: result }).catch(() => {});
}

export function setCurrentStatus(status: AIRequestStatus): void {
  currentStatus = status;
  const onChannel = sendOnChannel({ status });
  void emit(AI_EVENTS.STATUS_CHANGED, onChannel ? { status, onChannel } : { status }).catch(() => {});
}

/**
 * Hears one of the two over the channel and by event. A page with a channel
 * takes from the events only what went by them alone: what went both ways
 * it takes from the channel, where an answer and its status keep their order.
 */
async function follow<T>(
  event: (typeof AI_EVENTS)[keyof typeof AI_EVENTS],
  key: 'response' | 'status',
  read: (value: unknown, source: string, carrier: object) => T | null,
  handler: (value: T) => void,
): Promise<UnlistenFn> {
  const stopChannel = hearChannel((message) => {
    if (!(key in message)) return;
    const value = read((message as Record<string, unknown>)[key], 'the answers channel', message);
    if (value !== null) handler(value);
  });
  let stopEvents: UnlistenFn;
  try {
    stopEvents = await listen(event, (m) => {
      // Either event's payload, read by the key asked for.
      const payload: Record<string, unknown> | null = m.payload;
      if (!payload || (stopChannel && payload.onChannel === true)) return;
      const value = read(payload[key], event, payload);
      if (value !== null) handler(value);
    });
  } catch (e) {
    stopChannel?.();
    throw e;
  }
  return () => {
    stopEvents();
    stopChannel?.();
  };
}

/** Hears the answers every window holds, in the order each window sent them and its statuses. */
export const listenAIResponses = (handler: (result: AIResult) => void): Promise<UnlistenFn> =>
  follow(AI_EVENTS.RESPONSE_UPDATED, 'response', readAIResult, handler);

/** Hears the statuses every window sets, never before the answer each follows. */
export const listenAIStatus = (handler: (status: AIRequestStatus) => void): Promise<UnlistenFn> =>
  follow(AI_EVENTS.STATUS_CHANGED, 'status', (value) => readAIStatus(value), handler);

// ---- console lines -------------------------------------------------------------------

// What the user sent or got back is written in the test program only.
function contentLine(message: string, data: unknown): void {
  logger.info(message, isTestBuild() ? data : undefined);
}

const tokenState = (token: string) => (token ? 'Present' : 'Not found');
const masked = <T extends { userToken?: unknown }>(record: T) => ({
  ...record,
  userToken: tokenState(String(record.userToken ?? '')),
});

function errorDetails(e: unknown) {
  const isError = e instanceof Error;
  return {
    error: e,
    errorMessage: isError ? e.message : String(e),
    errorName: isError ? e.name : 'Unknown',
    errorStack: isError ? (e.stack ?? 'No stack trace') : 'No stack trace',
  };
}

// ---- shared pieces ----------------------------------------------------------------------

export const taskUrl = (): string => `${serviceAddresses().apiBaseUrl}/webhook/v2`;
const language = (): string => (globalStore.appearance?.language as string) || 'en-US';

class StatusError extends Error {
  constructor(status: number) {
    super(`API request failed with status ${status}`);
  }
}

/** The native client fails with a bare text; as an Error's message it reaches the result ("request timed out: ..."). */
const transportError = (e: unknown) => (e instanceof Error ? e : new Error(String(e)));

async function post(body: string | Uint8Array, contentType: string): Promise<string> {
  const response = await nativeFetch(taskUrl(), {
    method: 'POST',
    headers: [['Content-Type', contentType]],
    body,
    connectTimeout: CONNECT_TIMEOUT_MS,
    timeout: aiTimeoutOverrideMs() ?? REQUEST_TIMEOUT_MS,
  }).catch((e: unknown) => {
    throw transportError(e);
  });
  if (response.status < 200 || response.status > 299) throw new StatusError(response.status);
  return new TextDecoder().decode(await response.arrayBuffer());
}

function failure(message: string): AIResult {
  return { success: false, data: { result: `Error: ${message}`, metadata: {} } };
}

/** The message after "Error: ": an error's own, else the function's fixed text. */
const messageOf = (e: unknown, fallback: string) => (e instanceof Error && e.message ? e.message : fallback);

/** Holds and broadcasts a reply's result once it passed the check; a refused one fails the request. */
function succeed(reply: AIResult): AIResult {
  const result = readAIResult(reply, 'the AI service');
  if (!result) throw new Error('The AI service sent a reply that cannot be read');
  setCurrentResponse(result);
  setCurrentStatus(AIRequestStatus.SUCCESS);
  return result;
}

// ---- reading replies ------------------------------------------------------------------

function tryParse(text: string): { ok: true; value: unknown } | { ok: false } {
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

/** The agent reply as the text to show. */
export function cleanAgentReply(reply: string): string {
  let text = reply;
  const parsed = tryParse(reply);
  if (parsed.ok) {
    if (typeof parsed.value === 'string') text = parsed.value;
  } else {
    if (text.length >= 2 && text.startsWith('"') && text.endsWith('"')) text = text.slice(1, -1);
    text = text.replace(/\\n/g, '\n');
  }
  return text.replace(/\\"/g, '"').replace(/\\t/g, '\t').replace(/\\r/g, '');
}

export function agentMetadata(reply: string): Record<string, unknown> {
  const parsed = tryParse(reply);
  if (!parsed.ok) {
    logger.debug("Response is not JSON or doesn't contain metadata");
    return {};
  }
  const v = parsed.value as { data?: { metadata?: unknown } } | null;
  const metadata = v && typeof v === 'object' ? v.data?.metadata : undefined;
  return metadata && typeof metadata === 'object' ? (metadata as Record<string, unknown>) : {};
}

const ESCAPES: Record<string, string> = { n: '\n', t: '\t', '"': '"', '\\': '\\', r: '' };

/** Turns the escape sequences a generic answer may carry into their characters; other backslashes stay. */
export function decodeEscapes(text: string): string {
  return text.replace(/\\([nt"\\r])/g, (_, c: string) => ESCAPES[c]);
}

export function readGenericReply(reply: string): { result: string; metadata: Record<string, unknown> } {
  const parsed = tryParse(reply);
  if (!parsed.ok) logger.debug('Failed to parse response as JSON');
  const value = parsed.ok ? parsed.value : undefined;
  const first = Array.isArray(value) && value.length > 0 ? (value[0] as Record<string, unknown> | null) : undefined;
  const content = first && typeof first === 'object' ? first.responseContent : undefined;
  const result = typeof content === 'string' && content !== '' ? decodeEscapes(content) : reply;
  const title = first && typeof first === 'object' ? first.responseTitle : undefined;
  const metadata = value ? { originalResponse: value, responseTitle: title || '' } : {};
  return { result, metadata };
}

// ---- the request functions ----------------------------------------------------------------

export function hasValidInputContent(input: unknown): boolean {
  const text = (v: unknown) => typeof v === 'string' && v.trim() !== '';
  if (input === undefined || input === null) return false;
  if (typeof input === 'string') return text(input);
  if (typeof input === 'object') return text((input as InputRecord).value) || text((input as InputRecord).search);
  return false;
}

export function buildAgentRequest(
  agentType: string,
  inputText: string,
  customQuery: string | undefined,
  userEmail: string | undefined,
  inputType: string,
): AgentRequest {
  return {
    agentType,
    inputContent: inputText,
    inputType,
    customQuery: customQuery ?? '',
    output_language: language(),
    userEmail: userEmail || signedInEmail(),
    userToken: sessionToken(),
  };
}

export async function sendAgentRequest(
  agentType: string,
  inputContent: string | InputRecord,
  customQuery?: string,
  userEmail?: string,
  inputType = 'Text_Selection',
): Promise<AIResult> {
  try {
    if (!hasValidInputContent(inputContent)) throw new Error('No valid input content available');
    setCurrentStatus(AIRequestStatus.LOADING);
    let text: string;
    if (typeof inputContent === 'string') {
      text = inputContent;
    } else {
      logger.warn('inputContent was provided as an object instead of string. Extracting only the text value.');
      text = String(inputContent.value ?? '');
    }
    const request = buildAgentRequest(agentType, text, customQuery, userEmail, inputType);
    contentLine(`API Request: ${taskUrl()}`, masked(request));
    const reply = await post(JSON.stringify(request), 'application/json');
    contentLine(`API Response: ${taskUrl()}`, reply);
    const result: AIResult = {
      success: true,
      agentType,
      data: { result: cleanAgentReply(reply), metadata: agentMetadata(reply) },
    };
    try {
      await storeApiResponse(agentType, result.data.result, JSON.stringify(result.data.metadata));
    } catch (e) {
      logger.error('Failed to store API response', {
        error: e,
        errorName: e instanceof Error ? e.name : 'Unknown',
        errorMessage: e instanceof Error ? e.message : 'No message',
        errorStack: e instanceof Error ? e.stack : undefined,
        function: 'sendAgentRequest',
      });
    }
    return succeed(result);
  } catch (e) {
    setCurrentStatus(AIRequestStatus.ERROR);
    const message = messageOf(e, 'Unknown error occurred while processing request');
    logger.error('Error calling Agent API', message);
    return failure(message);
  }
}

export async function sendGenericRequest(request: GenericRequest): Promise<AIResult> {
  const inputContent = String(request.inputContent ?? '');
  const summary = {
    agentType: request.agentType,
    inputType: request.inputType,
    userEmail: request.userEmail,
    contentLength: inputContent.length,
  };
  try {
    setCurrentStatus(AIRequestStatus.LOADING);
    contentLine(`API Request: ${taskUrl()}`, masked(request));
    logger.debug('Sending generic request', summary);
    const reply = await post(JSON.stringify(request), 'application/json');
    contentLine(`API Response: ${taskUrl()}`, reply);
    logger.debug('Received generic response', { responseLength: reply.length });
    const { result, metadata } = readGenericReply(reply);
    const answer: AIResult = { success: true, agentType: request.agentType, data: { result, metadata } };
    try {
      await storeApiResponse(request.agentType, result, JSON.stringify(metadata));
    } catch (e) {
      logger.error('Failed to store API response', e);
    }
    return succeed(answer);
  } catch (e) {
    setCurrentStatus(AIRequestStatus.ERROR);
    const message = messageOf(e, 'Unknown error occurred while processing generic request');
    logger.error('Error calling Generic API', { ...errorDetails(e), function: 'sendGenericRequest', context: summary });
    return failure(message);
  }
}

export async function sendImproveInstructionsRequest(
  instructions: string,
  email?: string,
  fileName?: string,
): Promise<AIResult> {
  try {
    if (typeof instructions !== 'string') throw new Error('No instructions to improve');
    const userToken = sessionToken();
    const userEmail = email || signedInEmail();
    logger.debug('Sending improve instructions request', {
      email: userEmail,
      token: tokenState(userToken),
      fileName,
      instructionsLength: instructions.length,
    });
    return await sendGenericRequest({
      userToken,
      userEmail,
      agentType: 'doc_instructions',
      inputType: 'Text_Entered',
      customQuery: '',
      responseLang: language(),
      inputContent: instructions,
    });
  } catch (e) {
    const message = messageOf(e, 'Unknown error occurred while processing improve instructions request');
    logger.error('Error calling Improve Instructions API', {
      ...errorDetails(e),
      function: 'sendImproveInstructionsRequest',
      context: { email, fileName, instructionsLength: typeof instructions === 'string' ? instructions.length : 0 },
    });
    return failure(message);
  }
}

export interface DocumentFile extends FilePart {
  size: number;
}

/** The document form's parts, in the order the service reads them. */
export function documentFields(
  file: DocumentFile,
  instructions: string,
  email: string | undefined,
  agent: string,
  file2: DocumentFile | undefined,
): FormField[] {
  const fields: FormField[] = [
    ['agent', agent],
    ['email', email || signedInEmail()],
    ['instructions', instructions],
    ['file', file],
  ];
  if (file2 && agent === 'doc_compare') {
    logger.debug('Adding second file for document comparison', { fileName: file2.name, fileSize: file2.size });
    fields.push(['file2', file2]);
  }
  fields.push(['userToken', sessionToken()], ['responseLang', language()], ['inputType', 'Text_Entered']);
  return fields;
}

export async function sendDocumentRequest(
  file: DocumentFile,
  instructions: string,
  email?: string,
  agent = 'doc_architect',
  file2?: DocumentFile,
): Promise<AIResult> {
  try {
    setCurrentStatus(AIRequestStatus.LOADING);
    const token = sessionToken();
    const userEmail = email || signedInEmail();
    const fields = documentFields(file, instructions, email, agent, file2);
    logger.debug('Sending document request', {
      email: userEmail,
      token: tokenState(token),
      fileName: file.name,
      fileSize: file.size,
      instructionsLength: instructions.length,
    });
    contentLine(`API Request: ${taskUrl()}`, {
      agent,
      email: userEmail,
      instructions,
      fileName: file.name,
      tokenPresent: token !== '',
      responseLang: language(),
    });
    const { body, contentType } = await encodeMultipart(fields);
    const reply = JSON.parse(await post(body, contentType)) as Record<string, unknown> | null;
    contentLine(`API Response: ${taskUrl()}`, JSON.stringify(reply));
    const message = reply && typeof reply === 'object' ? reply.message : undefined;
    return succeed({
      success: true,
      data: {
        result:
          typeof message === 'string' && message !== '' ? message : 'Document processing request submitted successfully.',
        metadata: (reply ?? {}) as Record<string, unknown>,
      },
    });
  } catch (e) {
    setCurrentStatus(AIRequestStatus.ERROR);
    const message = messageOf(e, 'Unknown error occurred while processing document request');
    logger.error('Error calling Document Generator API', message);
    return failure(message);
  }
}

// ---- saved custom instructions ---------------------------------------------------------

export async function loadCustomQueries(): Promise<CustomQueries> {
  try {
    const text = localStorage.getItem(CUSTOM_QUERIES_KEY);
    if (!text) return {};
    const parsed: unknown = JSON.parse(text);
    return isObject(parsed) ? (parsed as CustomQueries) : {};
  } catch (e) {
    logger.error('Failed to load custom queries', e);
    return {};
  }
}

export async function saveCustomQueries(queries: CustomQueries): Promise<void> {
  try {
    localStorage.setItem(CUSTOM_QUERIES_KEY, JSON.stringify(queries));
  } catch (e) {
    logger.error('Failed to save custom queries', e);
    throw e;
  }
}
