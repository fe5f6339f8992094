// Searching the history: the trigram index the tables carry, and the
// condition that finds a text in `search` or `note` with it.
import * as sql from '../platform/sql';
import type { SqlValue } from '../platform/sql';

// The search index: every trigram of `search` and `note`, without positions
// (a phrase is checked with LIKE on the few rows the trigrams leave), so a
// keystroke never reads the long texts that cannot match. Two padding
// characters give every character of a text a trigram that starts with it,
// which answers searches of one or two characters from the term list.
// Triggers keep it in step with every statement that writes the table,
// whoever runs it.
//
// The trigrams of a megabyte take SQLite some 20-50 ms, which a copy should
// not wait for: a row whose texts are longer than INDEX_LATER_CHARS is only
// noted in history_fts_pending, and indexed by a statement of its own after
// its commit (indexLongTexts). Until then every search reads it whole, so it
// is found as any other row. Deleting a noted row indexes it, which is the
// one way rows enter the index; a row that is gone by then gives nothing.
const PAD = 'char(1, 1)';
export const INDEX_LATER_CHARS = 16384;
const pending = (row: string) => `EXISTS (SELECT 1 FROM history_fts_pending WHERE rowid = ${row}.rowid)`;
const isLong = (row: string) => `coalesce(length(${row}.search), 0) + coalesce(length(${row}.note), 0) > ${INDEX_LATER_CHARS}`;
const unindexOld = `INSERT INTO history_fts (history_fts, rowid, search, note) SELECT 'delete', old.rowid, old.search || ${PAD}, old.note || ${PAD} WHERE NOT ${pending('old')};`;
// Noted, then at once indexed unless long.
const indexNew = `INSERT OR IGNORE INTO history_fts_pending (rowid) VALUES (new.rowid); DELETE FROM history_fts_pending WHERE rowid = new.rowid AND NOT (${isLong('new')});`;
const SEARCH_INDEX = [
  "CREATE VIRTUAL TABLE IF NOT EXISTS history_fts USING fts5(search, note, content='history', tokenize='trigram case_sensitive 1', detail=none);",
  'CREATE TABLE IF NOT EXISTS history_fts_pending (rowid INTEGER PRIMARY KEY);',
  `CREATE TRIGGER IF NOT EXISTS history_fts_pending_done AFTER DELETE ON history_fts_pending BEGIN INSERT INTO history_fts (rowid, search, note) SELECT rowid, search || ${PAD}, note || ${PAD} FROM history WHERE rowid = old.rowid; END;`,
  `CREATE TRIGGER IF NOT EXISTS history_search_insert AFTER INSERT ON history BEGIN ${indexNew} END;`,
  `CREATE TRIGGER IF NOT EXISTS history_search_delete AFTER DELETE ON history BEGIN ${unindexOld} DELETE FROM history_fts_pending WHERE rowid = old.rowid; END;`,
  `CREATE TRIGGER IF NOT EXISTS history_search_update AFTER UPDATE OF search, note ON history BEGIN ${unindexOld} ${indexNew} END;`,
];
// The triggers of databases made before long texts were indexed later.
const OLD_TRIGGERS = ['history_fts_insert', 'history_fts_delete', 'history_fts_update'];

/** Creates the search index, filling it from the rows of an older database. */
export async function openSearchIndex(db: string): Promise<void> {
  const names = new Set(
    (await sql.select<{ name: unknown }>(db, "SELECT name FROM sqlite_master WHERE name IN ('history_fts', 'history_search_insert');", [])).map((r) => r.name),
  );
  if (!names.has('history_search_insert')) {
    // Made before the index or before long texts waited for it: the triggers
    // change in one transaction, so no write meets none of them.
    await sql.execute(db, 'BEGIN IMMEDIATE;', []);
    try {
      for (const name of OLD_TRIGGERS) await sql.execute(db, `DROP TRIGGER IF EXISTS ${name};`, []);
      for (const statement of SEARCH_INDEX) await sql.execute(db, statement, []);
      if (!names.has('history_fts')) {
        await sql.execute(db, `INSERT INTO history_fts (rowid, search, note) SELECT rowid, search || ${PAD}, note || ${PAD} FROM history;`, []);
      }
      await sql.execute(db, 'COMMIT;', []);
    } catch (error) {
      await sql.execute(db, 'ROLLBACK;', []).catch(() => undefined);
      throw error;
    }
  }
  // The term list is per connection and costs nothing to declare.
  await sql.execute(db, 'CREATE VIRTUAL TABLE IF NOT EXISTS temp.history_fts_terms USING fts5vocab(main, history_fts, instance);', []);
}

/** Whether a write of these texts leaves its row for indexLongTexts (UTF-16 units are never fewer than characters). */
export function indexedLater(entry: { search?: unknown; note?: unknown }): boolean {
  const size = (v: unknown) => (typeof v === 'string' ? v.length : 0);
  return size(entry.search) + size(entry.note) > INDEX_LATER_CHARS;
}

/** `text` with only the ASCII letters lowered: the case rule of LIKE. */
function lowerAscii(text: string): string {
  return text.replace(/[A-Z]+/g, (m) => m.toLowerCase());
}

/** Every spelling of `text` that LIKE takes for it: ASCII letters in either case. */
function caseVariants(text: string): string[] {
  let variants = [''];
  for (const ch of text) {
    const forms = /[A-Za-z]/.test(ch) ? [ch.toLowerCase(), ch.toUpperCase()] : [ch];
    variants = variants.flatMap((v) => forms.map((f) => v + f));
  }
  return variants;
}

/** The LIKE pattern that finds `text` literally anywhere, a backslash being its escape. */
export function likePattern(text: string): string {
  return `%${text.replace(/[\\%_]/g, (c) => `\\${c}`)}%`;
}

/**
 * Whether a loaded or new entry matches a search text: the same rule as the
 * search query (literal, ASCII letters in either case, text or note).
 */
export function matchesSearch(entry: { search?: unknown; note?: unknown }, text: string): boolean {
  if (text.includes('\0')) return false;
  const needle = lowerAscii(text);
  return [entry.search, entry.note].some((v) => typeof v === 'string' && lowerAscii(v).includes(needle));
}

// A long search text narrows the candidates enough with its first trigrams;
// the LIKE after them keeps the answer exact.
const MAX_TRIGRAMS = 12;
const ftsString = (s: string) => `"${s.replace(/"/g, '""')}"`;
// Long rows the index has yet to take: read whole by the LIKE.
const NOT_INDEXED = 'SELECT rowid FROM history_fts_pending';

/**
 * The search condition: the rows the index leaves for the text, then LIKE on
 * those alone. SQLite's LIKE ends a pattern at NUL, so a text holding one
 * matches nothing rather than something else.
 */
export function searchCondition(text: string): { condition: string; values: SqlValue[] } {
  if (text.includes('\0')) return { condition: '0', values: [] };
  const chars = [...text];
  const values: SqlValue[] = [];
  let candidates: string;
  if (chars.length >= 3) {
    const trigrams = [...new Set(chars.slice(2).map((_, i) => chars.slice(i, i + 3).join('')))].slice(0, MAX_TRIGRAMS);
    const match = trigrams.map((t) => `(${caseVariants(t).map(ftsString).join(' OR ')})`).join(' AND ');
    candidates = `SELECT rowid FROM history_fts WHERE history_fts MATCH ? UNION ${NOT_INDEXED}`;
    values.push(match);
  } else {
    // Terms that start with the text: every place of it, the padding taking the last two.
    candidates = caseVariants(text)
      .map((v) => {
        values.push(v, `${v}\u{10FFFF}`);
        return 'SELECT doc FROM history_fts_terms WHERE term >= ? AND term < ?';
      })
      .concat(NOT_INDEXED)
      .join(' UNION ');
  }
  const pattern = likePattern(text);
  values.push(pattern, pattern);
  return { condition: `rowid IN (${candidates}) AND (search LIKE ? ESCAPE '\\' OR note LIKE ? ESCAPE '\\')`, values };
}

