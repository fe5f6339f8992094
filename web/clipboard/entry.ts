// One clipboard entry as it is read: the history stores it, and the agent's
// capture hands it to the agent window.
export type EntryType = 'text' | 'rtf' | 'html' | 'image' | 'files';
export type EntryGroup = 'text' | 'image' | 'files';
// "cut": the copy was longer than a row can take, and its start is kept.
export type TextSubtype = 'url' | 'email' | 'color' | 'path' | 'cut';

export interface ClipboardContent {
  type?: EntryType;
  group: EntryGroup;
  value: string;
  search: string;
  count: number;
  width?: number;
  height?: number;
  subtype?: TextSubtype;
}

export type ReadEntry = ClipboardContent & { type: EntryType };
