// The rules both document wizards share: which files count as Word documents,
// how a step shows its state, the summaries of completed cards, and how an
// improved instruction text is read out of the service's answer.
import type { AIResult } from '../ai';

export const WORD_DOCUMENT_TYPE = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';
export const WORD_EXTENSION = '.docx';

/** One entry of an upload area's list: what the kit reports, with the file itself. */
export interface FileRecord {
  uid: string;
  name: string;
  size?: number;
  type?: string;
  originFileObj?: File;
}

/** The type is the one the webview reports, compared whole and with its case. */
export const isWordDocument = (record: { type?: string }): boolean => record.type === WORD_DOCUMENT_TYPE;

/** Of a drop, only the first file whose name ends in ".docx" (any case) counts. */
export function pickDroppedDocument<T extends { name: string }>(files: readonly T[]): T | undefined {
  return files.find((f) => f.name.toLowerCase().endsWith(WORD_EXTENSION));
}

let uidCounter = 0;
export function recordOf(file: File): FileRecord {
  uidCounter += 1;
  return { uid: `drop-${Date.now()}-${uidCounter}`, name: file.name, size: file.size, type: file.type, originFileObj: file };
}

const megabytes = (size: number) => `${(size / 1024 / 1024).toFixed(2)} MB`;

/** The generator's size line: empty for a zero or unknown size. */
export const generatorSizeLine = (size?: number): string => (size ? megabytes(size) : '');

/** The comparison's size line: "0 MB" for a zero or unknown size. */
export const compareSizeLine = (size?: number): string => (size ? megabytes(size) : '0 MB');

export type StepStatus = 'finish' | 'process' | 'wait';

export function stepStatus(step: number, completed: readonly boolean[], currentStep: number, editingStep: number | null): StepStatus {
  if (completed[step]) return 'finish';
  if (step === currentStep || step === editingStep) return 'process';
  return 'wait';
}

/** The classes of a step card: current, complete and reopened each show. */
export function stepCardClass(step: number, completed: readonly boolean[], currentStep: number, editingStep: number | null): string {
  return [
    'document-step-card',
    step === currentStep && `active-step-${step}`,
    completed[step] && `completed-step-${step}`,
    step === editingStep && `editing-step-${step}`,
  ]
    .filter(Boolean)
    .join(' ');
}

export const SUMMARY_LENGTH = 100;

export const instructionsSummary = (text: string): string =>
  text.length > SUMMARY_LENGTH ? `${text.slice(0, SUMMARY_LENGTH)}...` : text;

export const isRTLLanguage = (language: string | null | undefined): boolean => {
  const tag = language || 'en-US';
  return tag === 'he-IL' || tag === 'ar-SA';
};

/**
 * An improved instruction text as the page puts it in place: trimmed, one
 * pair of enclosing double quotes dropped, and each backslash-n written out
 * as a line break. String.prototype.trim removes exactly the white space meant.
 */
export function cleanInstructions(text: string): string {
  let out = text.trim();
  if (out.length >= 2 && out.startsWith('"') && out.endsWith('"')) out = out.slice(1, -1);
  return out.replace(/\\n/g, '\n');
}

// The marker, a blank, one word, a blank, and a quoted text that may span lines.
const API_RESPONSE = /\[API RESPONSE\]\s+\S+\s+"([\s\S]+?)"/;

/** The quoted text after the "[API RESPONSE]" marker and its word, or null. */
export function extractApiResponse(reply: string): string | null {
  const m = API_RESPONSE.exec(reply);
  return m ? m[1] : null;
}

export type ImproveOutcome =
  | { kind: 'extracted'; instructions: string }
  | { kind: 'replaced'; instructions: string }
  | { kind: 'noContent' };

/** What a successful improvement does to the instructions, by the first rule that applies. */
export function improveOutcome(result: AIResult): ImproveOutcome {
  const text = result.data?.result;
  if (typeof text === 'string' && text !== '') {
    const extracted = extractApiResponse(text);
    if (extracted !== null) return { kind: 'extracted', instructions: cleanInstructions(extracted) };
    return { kind: 'replaced', instructions: cleanInstructions(text) };
  }
  const original = result.data?.metadata?.originalResponse;
  const first = Array.isArray(original) ? (original[0] as { responseContent?: unknown } | null) : undefined;
  const content = first && typeof first === 'object' ? first.responseContent : undefined;
  if (typeof content === 'string' && content !== '') return { kind: 'replaced', instructions: cleanInstructions(content) };
  return { kind: 'noContent' };
}

export interface Notification {
  type?: 'error';
  message: string;
  visible: boolean;
}

export const NO_NOTIFICATION: Notification = { message: '', visible: false };

/** The error panel of a failed request: the result's text, else the general message. */
export function failureNotification(result: AIResult | undefined, fallback: string): Notification {
  const text = result?.data?.result;
  return { type: 'error', message: typeof text === 'string' && text !== '' ? text : fallback, visible: true };
}
