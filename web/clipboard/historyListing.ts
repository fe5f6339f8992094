// The list's page query: filters, order and paging, and each row's texts
// cut to what its card shows; the whole value is read by id when it is used.
import type { HeldText } from '../platform/core';
import type { SqlValue } from '../platform/sql';
import { executeSql, tableName, toColumns, type Row } from './historyDb';
import { searchCondition } from './historySearch';
import { toEntry, type HistoryEntry } from './rowCheck';
import { CARD_TEXT_LIMIT } from './format';
import { RICH_TEXT_LIMIT } from './richText';
import { ENTRY_KINDS, kindOf, kindsOf, type EntryType } from './entry';

export interface SelectOptions {
  limit?: number;
  offset?: number;
  [field: string]: unknown;
}

/** The condition text and values of the filters, in their order. */
export function filterConditions(filters: Record<string, unknown>): { conditions: string[]; values: SqlValue[] } {
  const { keys, values: raw } = toColumns(filters);
  const conditions: string[] = [];
  const values: SqlValue[] = [];
  keys.forEach((key, i) => {
    if (key === 'search') {
      const search = searchCondition(String(raw[i]));
      conditions.push(search.condition);
      values.push(...search.values);
    } else {
      conditions.push(`${key} = ?`);
      values.push(raw[i]);
    }
  });
  return { conditions, values };
}

/** The rows the filters match; the search is the list's own (literal, through the index). */
export async function countHistory(filters: Record<string, unknown>): Promise<number> {
  const { conditions, values } = filterConditions(filters);
  const where = conditions.length ? ` WHERE ${conditions.join(' AND ')}` : '';
  const rows = await executeSql(`SELECT COUNT(id) as total FROM history INDEXED BY idx_history_createTime${where}`, values);
  return Number(rows?.[0]?.total ?? 0);
}

/**
 * How much of a text row the list keeps, in characters: what its card can
 * show (plain text is cut for the card at the first, rich text converted
 * from the second). A character is one or two JavaScript units, so the card
 * shows the same of the start as it would of the whole value.
 */
export const PREVIEW_CHARS = { text: CARD_TEXT_LIMIT, rich: RICH_TEXT_LIMIT } as const;

/** The characters the list keeps of a row of kind `type`, or null for all of it. */
function previewChars(type: unknown): number | null {
  const kind = kindOf(type);
  if (kind?.group !== 'text') return null;
  return kind.rich ? PREVIEW_CHARS.rich : PREVIEW_CHARS.text;
}

const TEXT_KINDS = kindsOf('text');
const quoted = (type: EntryType) => `'${type}'`;

// One character more than is kept tells that the stored text goes on; a
// length() would read each megabyte again.
const readLength = `CASE type ${TEXT_KINDS.filter((t) => !ENTRY_KINDS[t].rich)
  .map((t) => `WHEN ${quoted(t)} THEN ${PREVIEW_CHARS.text + 1}`)
  .join(' ')} ELSE ${PREVIEW_CHARS.rich + 1} END`;
const startOf = (column: string) =>
  `CASE WHEN type IN (${TEXT_KINDS.map(quoted).join(', ')}) THEN substr(${column}, 1, ${readLength}) ELSE ${column} END AS ${column}`;

// A search that matches a megabyte row hands the list its start only; the
// whole value is read by id when it is used (wholeEntry).
// A cut row's card says how much of the copy it kept: the length of its
// plain text, counted for those rows alone.
const KEPT = "CASE WHEN subtype = 'cut' THEN length(search) END AS kept";
const LIST_COLUMNS = ['id', 'type', '[group]', startOf('value'), startOf('search'), 'count', 'width', 'height', 'favorite', 'createTime', 'note', 'subtype', KEPT].join(', ');

// The engine's slice of a long text points into the whole of it and keeps it
// alive: the list's start of each megabyte copied held the megabyte (measured
// in the panel's page: 40 kept starts of 1 MB texts held some 40 MB; joined
// anew, none). A JSON round trip makes a string of its own, every unit kept,
// a lone surrogate too; splitting into characters and joining them again did
// the same at some seven times the cost, for every long row of every listing.
const ownCopy = (text: string): string => JSON.parse(JSON.stringify(text)) as string;

/** The first `limit` characters of `text` (a surrogate pair is one), and whether it had more. */
export function firstChars(text: string, limit: number): { text: string; cut: boolean } {
  if (text.length <= limit) return { text, cut: false };
  let end = 0;
  for (let n = 0; n < limit && end < text.length; n += 1) {
    const unit = text.charCodeAt(end);
    const next = text.charCodeAt(end + 1);
    end += unit >= 0xd800 && unit <= 0xdbff && next >= 0xdc00 && next <= 0xdfff ? 2 : 1;
  }
  return end >= text.length ? { text, cut: false } : { text: ownCopy(text.slice(0, end)), cut: true };
}

/** A listed row with its texts cut to what a card keeps, marked partial when they were longer. */
function listedRow(row: Row): Row {
  const limit = previewChars(row.type);
  if (limit === null) return row;
  let partial = false;
  const cut = (v: unknown) => {
    if (typeof v !== 'string') return v;
    const start = firstChars(v, limit);
    partial ||= start.cut;
    return start.text;
  };
  const value = cut(row.value);
  const search = cut(row.search);
  return partial ? { ...row, value, search, partial } : row;
}

/**
 * A new entry as the list keeps it: like a listed row, only the start of a
 * long text. The list outlives every copy made while the panel runs; holding
 * their whole texts, it grew by every megabyte copied.
 */
export const listedEntry = <T extends HistoryEntry>(entry: T): T => listedRow(entry as unknown as Row) as unknown as T;

export function buildSelectHistory(table: string, options: SelectOptions = {}): { query: string; values: SqlValue[] } {
  const { limit, offset, ...filters } = options;
  const { conditions, values } = filterConditions(filters);
  let query = `SELECT ${LIST_COLUMNS} FROM ${tableName(table)} INDEXED BY idx_history_createTime`;
  if (conditions.length) query += ` WHERE ${conditions.join(' AND ')}`;
  // Times have whole seconds: the row id keeps same-second entries in the order they were stored.
  query += ' ORDER BY createTime DESC, rowid DESC';
  if (limit) {
    query += ' LIMIT ?';
    values.push(Number(limit));
  }
  if (offset) {
    // SQLite has no OFFSET without LIMIT; -1 means no limit.
    if (!limit) {
      query += ' LIMIT -1';
    }
    query += ' OFFSET ?';
    values.push(Number(offset));
  }
  return { query, values };
}

export async function selectHistory(table: string, options: SelectOptions = {}): Promise<HistoryEntry[]> {
  const { query, values } = buildSelectHistory(table, options);
  return ((await executeSql(query, values)) ?? []).map((row, i) => toEntry(listedRow(row), i));
}

/**
 * The entry with its whole value and search text: a listed entry may hold
 * only their start. Read at the moment of use, so the list never keeps a
 * megabyte for a card.
 */
export async function wholeEntry<T extends Pick<HistoryEntry, 'id' | 'value' | 'search' | 'partial' | 'unwritten'>>(entry: T): Promise<T> {
  if (!entry.partial) return entry;
  if (entry.unwritten) {
    // Its row is on its way: the texts go as the page holds them, a token in place of a long one.
    const { partial: _, unwritten, ...rest } = entry;
    return { ...rest, value: unwritten.value as string, search: unwritten.search as string } as T;
  }
  const rows = await executeSql('SELECT value, search FROM history WHERE id = ?;', [entry.id]);
  const row = rows?.[0];
  if (!row || typeof row.value !== 'string') throw new Error('the entry is no longer in the history');
  const { partial: _, ...rest } = entry;
  return { ...rest, value: row.value, search: typeof row.search === 'string' ? row.search : '' } as T;
}

/** Of the rows `ids`, those whose whole value is `value`. */
export async function storedWithValue(ids: string[], value: string | HeldText): Promise<Set<string>> {
  if (ids.length === 0) return new Set();
  const marks = ids.map(() => '?').join(', ');
  // Rows stored before copies were read without the NUL their owner ended
  // them with (LibreOffice's HTML) are the same copy.
  const values = typeof value === 'string' ? [value, `${value}\u0000`] : [value];
  const rows =
    (await executeSql(`SELECT id FROM history WHERE id IN (${marks}) AND value IN (${values.map(() => '?').join(', ')});`, [
      ...ids,
      ...values,
    ])) ?? [];
  return new Set(rows.map((r) => String(r.id)));
}
