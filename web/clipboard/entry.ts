// One clipboard entry as it is read: the history stores it, and the agent's
// capture hands it to the agent window.
export type EntryType = 'text' | 'rtf' | 'html' | 'image' | 'files';
export type EntryGroup = 'text' | 'image' | 'files';
export type TextSubtype = 'url' | 'email' | 'color' | 'path';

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
