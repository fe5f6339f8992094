// The one check an AI result passes where it enters the front end: the
// service's reply turned into a result, and a result another window sent.
// A field of the wrong type gets its default; a result without its text is
// refused. Either is logged once, never shown to a component.
import { isObject as isRecord } from '../i18n/tree';

export const AIRequestStatus = {
  IDLE: 'idle',
  LOADING: 'loading',
  SUCCESS: 'success',
  ERROR: 'error',
} as const;
export type AIRequestStatus = (typeof AIRequestStatus)[keyof typeof AIRequestStatus];

export interface AIResult {
  success: boolean;
  agentType?: string;
  data: { result: string; metadata: Record<string, unknown> };
}

const STATUSES: ReadonlySet<string> = new Set(Object.values(AIRequestStatus));

const kind = (v: unknown) => (v === null ? 'null' : Array.isArray(v) ? 'array' : typeof v);

export interface CheckedResult {
  result: AIResult | null;
  /** What was replaced or why the whole was refused; empty for a sound result. */
  problems: string[];
}

/** A sound copy of `value`, or null with the reason when it has no answer text. */
export function checkAIResult(value: unknown): CheckedResult {
  if (!isRecord(value)) return { result: null, problems: [`the result is ${kind(value)}, not an object`] };
  const problems: string[] = [];
  const data = value.data;
  if (!isRecord(data)) return { result: null, problems: [`data is ${kind(data)}, not an object`] };
  if (typeof data.result !== 'string') return { result: null, problems: [`data.result is ${kind(data.result)}, not a text`] };

  let success = value.success;
  if (typeof success !== 'boolean') {
    problems.push(`success is ${kind(success)}, not true or false: taken as false`);
    success = false;
  }
  let metadata = data.metadata;
  if (!isRecord(metadata)) {
    if (metadata !== undefined) problems.push(`data.metadata is ${kind(metadata)}, not an object: dropped`);
    metadata = {};
  }
  const result: AIResult = { success: success as boolean, data: { result: data.result, metadata: metadata as Record<string, unknown> } };
  if (value.agentType !== undefined) {
    if (typeof value.agentType === 'string') result.agentType = value.agentType;
    else problems.push(`agentType is ${kind(value.agentType)}, not a text: dropped`);
  }
  return { result, problems };
}

// The same event reaches every listener of a page with the one payload: it is
// checked, and its faults logged, once.
const checked = new WeakMap<object, AIResult | null>();

/**
 * `value` as a result fit for components, or null; its faults logged once,
 * naming `source`. `carrier` (an event's payload) is what makes it "once"
 * when `value` itself is no object.
 */
export function readAIResult(value: unknown, source: string, carrier: unknown = value): AIResult | null {
  if (value === undefined) return null;
  const key = typeof carrier === 'object' && carrier !== null ? carrier : null;
  if (key && checked.has(key)) return checked.get(key)!;
  const { result, problems } = checkAIResult(value);
  if (problems.length > 0) console.warn('[WARN]', `AI result from ${source} ${result ? 'mended' : 'refused'}: ${problems.join('; ')}`);
  if (key) checked.set(key, result);
  return result;
}

/** A status one of the four, else null. */
export const readAIStatus = (value: unknown): AIRequestStatus | null =>
  typeof value === 'string' && STATUSES.has(value) ? (value as AIRequestStatus) : null;
