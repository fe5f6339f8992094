// What the agent window's header says about a capture: an icon, a label and
// a one-line preview, from the capture's kind, value and count.
import { kindOf, type CapturedContent, type EntryKind, type EntryType } from '../clipboard';

export const PREVIEW_UNITS = 50;
const FILE_KINDS = new Set(['TXT', 'PDF', 'DOCX', 'DOC']);

/** A label is a text key with its one positional value. */
export interface SummaryLabel {
  key: 'agent.capture.n_chars' | 'agent.capture.file_type';
  value: string | number;
}

export interface CaptureSummary {
  icon: string;
  label: SummaryLabel | null;
  preview: string;
}

type Summarised = Pick<CapturedContent, 'type' | 'value' | 'count'> & { search?: string };

/** The first 50 UTF-16 units, with "..." when there were more. */
export function previewOf(value: string): string {
  return value.length <= PREVIEW_UNITS ? value : `${value.slice(0, PREVIEW_UNITS)}...`;
}

function lastPath(value: string): string {
  try {
    const list: unknown = JSON.parse(value);
    if (Array.isArray(list) && list.length > 0) return String(list[list.length - 1] ?? '');
  } catch {
    // Not a list: nothing to name.
  }
  return '';
}

/** The upper-cased extension when it is one of the four kinds the header names. */
export function fileKind(path: string): string | null {
  const ext = path.slice(path.lastIndexOf('.') + 1).toUpperCase();
  return FILE_KINDS.has(ext) ? ext : null;
}

export const baseName = (path: string): string => path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);

const NOTHING: CaptureSummary = { icon: 'i-lucide:clipboard', label: null, preview: '' };

// Rich text is previewed by the plain text read with it: its markup
// ("<!DOCTYPE html>…", "{\\rtf1…") tells the user nothing.
const plainOf = (content: Summarised, kind: EntryKind) => String((kind.rich ? content.search : content.value) ?? '');

const counted = (content: Summarised, kind: EntryKind): CaptureSummary => ({
  icon: 'i-lucide:file-text',
  label: { key: 'agent.capture.n_chars', value: content.count },
  preview: previewOf(plainOf(content, kind)),
});

// Each kind's header, keyed by kind so that a new one fails to compile until it has one.
const HEADERS: Record<EntryType, (content: Summarised, kind: EntryKind) => CaptureSummary> = {
  text: counted,
  html: counted,
  rtf: (content, kind) => ({ icon: 'i-lucide:clipboard', label: null, preview: previewOf(plainOf(content, kind)) }),
  files: (content) => {
    const path = lastPath(String(content.value ?? ''));
    const kind = fileKind(path);
    return {
      icon: 'i-lucide:file',
      label: kind ? { key: 'agent.capture.file_type', value: kind } : null,
      preview: baseName(path),
    };
  },
  image: () => NOTHING,
};

export function summarizeCapture(content: Summarised): CaptureSummary {
  const kind = kindOf(content.type);
  return kind ? HEADERS[content.type as EntryType](content, kind) : NOTHING;
}
