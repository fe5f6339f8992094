// The local log of the AI service's answers ("api_responses"). Nothing reads
// it back; it keeps the newest answers only, so it cannot fill the storage
// the sign-in shares.
import { logger } from '../shell/common/logger';
import { isObject } from '../i18n/tree';
import { randomText } from '../platform/random';

export const API_RESPONSES_KEY = 'api_responses';
export const MAX_LOGGED_RESPONSES = 200;
/** Characters of the whole log as stored: large answers may not fill the storage. */
export const MAX_LOG_CHARS = 1_000_000;

export interface LoggedResponse {
  success: true;
  data: { result: string; metadata: Record<string, unknown> };
}

export interface ApiResponsesLog {
  responses: Record<string, LoggedResponse>;
  lastUpdated: number;
}

const ID_ALPHABET = '0123456789abcdefghijklmnopqrstuvwxyz';

/** Seven random base-36 characters, always seven. */
export function randomSuffix(random?: () => number): string {
  return randomText(7, ID_ALPHABET, random);
}

export function newResponseId(agentType: string, at = Date.now(), random?: () => number): string {
  return `${agentType}_${at}_${randomSuffix(random)}`;
}

export async function initializeApiResponsesStore(): Promise<void> {
  try {
    if (localStorage.getItem(API_RESPONSES_KEY) !== null) return;
    const empty: ApiResponsesLog = { responses: {}, lastUpdated: Date.now() };
    localStorage.setItem(API_RESPONSES_KEY, JSON.stringify(empty));
    logger.info('Initialized API responses store');
  } catch (e) {
    logger.error('Failed to initialize API responses store', e);
    throw e;
  }
}

export async function ensureApiResponsesTable(): Promise<void> {
  try {
    if (localStorage.getItem(API_RESPONSES_KEY) === null) await initializeApiResponsesStore();
  } catch (e) {
    logger.error('Failed to ensure API responses table exists', e);
    throw e;
  }
}

const entryChars = (id: string, record: LoggedResponse) => JSON.stringify(id).length + JSON.stringify(record).length + 2;
// An answer longer than the bound cannot fit, whatever its escapes: not written as JSON only to learn that.
const overBound = (record: LoggedResponse, maxChars: number) => typeof record.data?.result === 'string' && record.data.result.length > maxChars;

/**
 * The log's ids that stay, oldest first: the newest within both bounds. A
 * record that alone is over the size bound is not kept.
 */
export function keptIds(log: ApiResponsesLog, maxCount = MAX_LOGGED_RESPONSES, maxChars = MAX_LOG_CHARS): string[] {
  const ids = Object.keys(log.responses);
  // The frame around the records: {"responses":{},"lastUpdated":1234567890123}
  const frame = 45;
  let newest = ids.length;
  if (newest > 0) {
    const record = log.responses[ids[newest - 1]];
    if (overBound(record, maxChars) || frame + entryChars(ids[newest - 1], record) > maxChars) newest -= 1;
  }
  let chars = frame;
  let from = newest;
  while (from > 0 && newest - from < maxCount) {
    const size = entryChars(ids[from - 1], log.responses[ids[from - 1]]);
    if (chars + size > maxChars) break;
    chars += size;
    from -= 1;
  }
  return ids.slice(from, newest);
}

/** Where a damaged log is set aside when a fresh one replaces it. */
export const DAMAGED_RESPONSES_KEY = `${API_RESPONSES_KEY}.damaged`;

function parsedLog(text: string): ApiResponsesLog | null {
  try {
    const log: unknown = JSON.parse(text);
    return isObject(log) && isObject(log.responses) ? (log as unknown as ApiResponsesLog) : null;
  } catch {
    return null;
  }
}

/**
 * A log that is no log (cut short, or of another shape) would fail every
 * later write: it is set aside, within the log's own size bound, and the log
 * starts afresh.
 */
function startAfresh(text: string): ApiResponsesLog {
  let kept = false;
  if (text.length <= MAX_LOG_CHARS) {
    try {
      localStorage.setItem(DAMAGED_RESPONSES_KEY, text);
      kept = true;
    } catch {
      // No room for the copy: the fresh log matters more.
    }
  }
  logger.warn(`The API response log was damaged and starts afresh${kept ? `; the damaged log is kept as ${DAMAGED_RESPONSES_KEY}` : ''}`);
  return { responses: {}, lastUpdated: Date.now() };
}

/** Adds or replaces the record, then drops the oldest beyond the bounds. */
export async function saveApiResponse(id: string, record: LoggedResponse): Promise<void> {
  try {
    const text = localStorage.getItem(API_RESPONSES_KEY);
    let log: ApiResponsesLog;
    if (text === null) {
      await initializeApiResponsesStore();
      log = { responses: {}, lastUpdated: Date.now() };
    } else {
      log = parsedLog(text) ?? startAfresh(text);
    }
    log.responses[id] = record;
    // Keys keep their insertion order: the first ones are the oldest.
    const kept = new Set(keptIds(log));
    if (!kept.has(id)) logger.warn(`API response ${id} is too large for the response log and was not kept`);
    for (const old of Object.keys(log.responses)) if (!kept.has(old)) delete log.responses[old];
    log.lastUpdated = Date.now();
    localStorage.setItem(API_RESPONSES_KEY, JSON.stringify(log));
  } catch (e) {
    logger.error(`Failed to save API response with ID ${id}`, e);
    throw e;
  }
}

export async function storeApiResponse(agentType: string, outputContent: string, metadataJson: string): Promise<void> {
  try {
    const metadata = metadataJson ? (JSON.parse(metadataJson) as Record<string, unknown>) : {};
    await saveApiResponse(newResponseId(agentType), { success: true, data: { result: outputContent, metadata } });
  } catch (e) {
    logger.error('Failed to store API response', e);
    throw e;
  }
}
