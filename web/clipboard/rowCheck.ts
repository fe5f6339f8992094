// Checks each history row as it is loaded. The database is a file on disk
// that other programs, old versions and damage can change, so a row that
// does not fit its type becomes an "unreadable" entry the panel can show and
// delete, instead of reaching renderers that would fail on it.
import type { HeldText } from '../platform/core';
import { kindOf, type EntryGroup, type EntryType, type TextSubtype } from './entry';

export interface HistoryEntry {
  id: string;
  type: EntryType;
  group: EntryGroup;
  value: string;
  search: string;
  count: number;
  width?: number | null;
  height?: number | null;
  favorite: boolean | number;
  createTime: string;
  note?: string | null;
  subtype?: TextSubtype | null;
  /** Set on a row that does not fit its type: why it cannot be shown. */
  unreadable?: string;
  /** An unreadable row stored without an id; it is deleted by that. */
  missingId?: boolean;
  /** `value` and `search` hold only the start of the stored texts (a listed long text). */
  partial?: boolean;
  /** Of a cut text: the characters of its plain text that its row keeps. */
  kept?: number | null;
  /**
   * A new copy whose row is not written yet: its whole texts, which a paste
   * takes until the row holds them (a long text as the token native code
   * holds it by). Gone once the row is written.
   */
  unwritten?: { value: string | HeldText; search: string | HeldText };
}

const isText = (v: unknown): v is string => typeof v === 'string';
const isTextOrNone = (v: unknown) => v === null || v === undefined || typeof v === 'string';
const isSize = (v: unknown) => typeof v === 'number' && Number.isFinite(v) && v >= 0;
const isSizeOrNone = (v: unknown) => v === null || v === undefined || isSize(v);

/** Why a files entry's value is not a JSON list of paths, or null when it is one. */
function filesProblem(value: string): string | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(value);
  } catch {
    return 'value is not JSON';
  }
  if (!Array.isArray(parsed)) return 'value is not a list of paths';
  if (!parsed.every((p) => typeof p === 'string')) return 'value holds something that is not a path';
  return null;
}

/** Why `row` cannot be shown as an entry of its type, or null when it can. */
export function rowProblem(row: Record<string, unknown>): string | null {
  const { id, type, group, value, search, count, width, height, favorite, createTime, note, subtype } = row;
  if (!isText(id) || id === '') return 'id is missing';
  const kind = kindOf(type);
  if (!kind) return `unknown type ${JSON.stringify(type ?? null)}`;
  if (group !== kind.group) return `group ${JSON.stringify(group ?? null)} does not fit type ${type}`;
  if (!isText(value)) return 'value is not text';
  if (type === 'image' && value === '') return 'image has no file';
  if (type === 'files') {
    const problem = filesProblem(value);
    if (problem) return problem;
  }
  if (!isSize(count)) return 'count is not a size';
  if (!isSizeOrNone(width) || !isSizeOrNone(height)) return 'width or height is not a size';
  if (!(favorite === null || favorite === undefined || favorite === 0 || favorite === 1 || typeof favorite === 'boolean')) {
    return 'favorite is not a flag';
  }
  if (!isText(createTime)) return 'createTime is not text';
  if (!isTextOrNone(search) || !isTextOrNone(note) || !isTextOrNone(subtype)) return 'search, note or subtype is not text';
  return null;
}

/**
 * The entry `row` holds, or an unreadable placeholder that keeps only what
 * is needed to list and delete it. Nothing of a bad row's content reaches
 * the placeholder's renderers.
 */
export function toEntry(row: Record<string, unknown>, index = 0): HistoryEntry {
  const problem = rowProblem(row);
  if (problem === null) return row as unknown as HistoryEntry;
  const hasId = isText(row.id) && row.id !== '';
  return {
    id: hasId ? (row.id as string) : `unreadable-${index}`,
    type: 'text',
    group: 'text',
    value: '',
    search: '',
    count: 0,
    favorite: false,
    createTime: isText(row.createTime) ? row.createTime : '',
    unreadable: problem,
    ...(hasId ? {} : { missingId: true }),
  };
}
