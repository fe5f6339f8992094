// One clipboard entry as it is read: the history stores it, and the agent's
// capture hands it to the agent window.
import type { HeldText } from '../platform/core';
export type EntryGroup = 'text' | 'image' | 'files';

export interface EntryKind {
  group: EntryGroup;
  /** Markup kept in `value` beside its plain text in `search`; pasted as that text on asking. */
  rich: boolean;
  /** The card's label; a files card's counts its paths. */
  label: string;
  /** The extension of the file it is saved as, when it can be saved. */
  extension: string | null;
}

/**
 * Every kind an entry can be, and what sets it apart. The card's view and
 * the clipboard write that puts it back are kept beside their code, keyed by
 * these kinds, so a kind added here fails to compile until it has both.
 */
export const ENTRY_KINDS = {
  text: { group: 'text', rich: false, label: 'clipboard.label.plain_text', extension: 'txt' },
  rtf: { group: 'text', rich: true, label: 'clipboard.label.rtf', extension: 'rtf' },
  html: { group: 'text', rich: true, label: 'clipboard.label.html', extension: 'html' },
  image: { group: 'image', rich: false, label: 'clipboard.label.image', extension: 'png' },
  files: { group: 'files', rich: false, label: 'clipboard.label.n_files', extension: null },
} as const satisfies Record<string, EntryKind>;

export type EntryType = keyof typeof ENTRY_KINDS;

/** The kind named `type`, or undefined for a name no kind has (a row another program wrote). */
export const kindOf = (type: unknown): EntryKind | undefined =>
  typeof type === 'string' && Object.hasOwn(ENTRY_KINDS, type) ? ENTRY_KINDS[type as EntryType] : undefined;

/** The kinds of `group`, in the table's order. */
export const kindsOf = (group: EntryGroup): EntryType[] =>
  (Object.keys(ENTRY_KINDS) as EntryType[]).filter((type) => ENTRY_KINDS[type].group === group);

// "cut": the copy was longer than a row can take, and its start is kept.
export type TextSubtype = 'url' | 'email' | 'color' | 'path' | 'cut';

/** The labels a text's subtype gives its card in place of its kind's. */
export const SUBTYPE_LABELS: Partial<Record<TextSubtype, string>> = {
  url: 'clipboard.label.link',
  email: 'clipboard.label.email',
  color: 'clipboard.label.color',
  path: 'clipboard.label.path',
};

export interface ClipboardContent {
  type?: EntryType;
  group: EntryGroup;
  value: string;
  search: string;
  count: number;
  width?: number;
  height?: number;
  subtype?: TextSubtype;
  /** A long text read by its start: `value` and `search` hold the start, native code the whole. */
  whole?: HeldText;
}

export type ReadEntry = ClipboardContent & { type: EntryType };
