// The local log of the AI service's answers ("api_responses"). Nothing reads
// it back; it keeps the newest answers only, so it cannot fill the storage
// the sign-in shares.
import { logger } from '../shell/common/logger';

export const API_RESPONSES_KEY = 'api_responses';
export const MAX_LOGGED_RESPONSES = 200;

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
export function randomSuffix(random: () => number = Math.random): string {
  let out = '';
  for (let i = 0; i < 7; i += 1) out += ID_ALPHABET[Math.min(35, Math.floor(random() * 36))];
  return out;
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

/** Adds or replaces the record, then drops the oldest beyond the bound. */
export async function saveApiResponse(id: string, record: LoggedResponse): Promise<void> {
  try {
    const text = localStorage.getItem(API_RESPONSES_KEY);
    let log: ApiResponsesLog;
    if (text === null) {
      await initializeApiResponsesStore();
      log = { responses: {}, lastUpdated: Date.now() };
    } else {
      log = JSON.parse(text) as ApiResponsesLog;
    }
    log.responses[id] = record;
    // Keys keep their insertion order: the first ones are the oldest.
    const ids = Object.keys(log.responses);
    for (const old of ids.slice(0, Math.max(0, ids.length - MAX_LOGGED_RESPONSES))) delete log.responses[old];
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
