// The Local Memory page's sample data and the rules that pick what it shows.
// The page is a demonstration: nothing here is stored or read anywhere else.

export interface MemoryItem {
  id: number;
  type: 'text' | 'html' | 'image';
  group: 'text' | 'image';
  subtype?: 'url' | 'email';
  content: string;
  source: string;
  timestamp: string;
  timeAgo: string;
  chars?: number;
  starred?: boolean;
  note?: string;
}

export interface MemoryCollection {
  id: string;
  name: string;
  itemCount: number;
}

export const SAMPLE_MEMORY_ITEMS: readonly MemoryItem[] = [
  {
    id: 1,
    type: 'text',
    group: 'text',
    content:
      'The Tervox AI Studio Clipboard Manager is designed specifically for legal workflows, automatically capturing and organizing everything you copy.',
    source: 'https://tervox.ai/features',
    timestamp: 'Today, 11:30 AM',
    timeAgo: '10 min ago',
    chars: 143,
    starred: true,
    note: 'Website copy for marketing materials',
  },
  {
    id: 2,
    type: 'text',
    group: 'text',
    subtype: 'url',
    content: 'https://tervox.ai/studio/features',
    source: 'Chrome Browser',
    timestamp: 'Today, 10:45 AM',
    timeAgo: '55 min ago',
    chars: 37,
  },
  {
    id: 3,
    type: 'html',
    group: 'text',
    content:
      '<h2>Smart Capture & Classification</h2><p>Automatically identifies the type of legal content you have copied, including citations, statute references, contract clauses, procedural rules, and more.</p>',
    source: 'Word - Product_Features.docx',
    timestamp: 'Yesterday, 2:15 PM',
    timeAgo: '21 hours ago',
    chars: 213,
    starred: true,
    note: 'Feature description for documentation',
  },
  {
    id: 4,
    type: 'image',
    group: 'image',
    content: '/api/placeholder/400/300',
    source: 'Photoshop - Logo_Design.psd',
    timestamp: 'Yesterday, 1:05 PM',
    timeAgo: '22 hours ago',
    note: 'New logo concept',
  },
  {
    id: 5,
    type: 'text',
    group: 'text',
    subtype: 'email',
    content: 'office@tervox.ai',
    source: 'Outlook',
    timestamp: '3 days ago',
    timeAgo: '3 days ago',
    chars: 19,
  },
];

/** The four collections at mount; `t` gives their names in the language of that moment. */
export function defaultCollections(t: (key: string) => string): MemoryCollection[] {
  const k = 'workspace.prompts.memory.collections.';
  return [
    { id: 'all', name: t(`${k}all_items`), itemCount: 5 },
    { id: 'starred', name: t(`${k}starred`), itemCount: 2 },
    { id: 'legal', name: t(`${k}legal_documents`), itemCount: 3 },
    { id: 'research', name: t(`${k}research`), itemCount: 1 },
  ];
}

/** "all", "starred", or a group, type or subtype ("text", "image", "url"). */
export type TypeFilter = string;

function matchesSearch(item: MemoryItem, search: string): boolean {
  if (search === '') return true;
  const needle = search.toLowerCase();
  return item.content.toLowerCase().includes(needle) || (item.note !== undefined && item.note.toLowerCase().includes(needle));
}

function matchesType(item: MemoryItem, filter: TypeFilter): boolean {
  if (filter === 'all') return true;
  if (filter === 'starred') return item.starred === true;
  return item.group === filter || item.type === filter || item.subtype === filter;
}

/** The items the list shows, in their fixed order. */
export function visibleItems(items: readonly MemoryItem[], search: string, filter: TypeFilter): MemoryItem[] {
  return items.filter((item) => matchesSearch(item, search) && matchesType(item, filter));
}

/** The type filter a collection selects: only "starred" filters anything. */
export function filterForCollection(id: string): TypeFilter {
  return id === 'starred' ? 'starred' : 'all';
}

/** The new collection for a typed name, or null when the name is blank. */
export function newCollection(typed: string, now: number): MemoryCollection | null {
  const name = typed.trim();
  if (name === '') return null;
  return { id: `collection-${now}`, name, itemCount: 0 };
}

const capitalise = (s: string) => s.replace(/\b\w/g, (c) => c.toUpperCase());

/** The row's label: the subtype when there is one, else the type. */
export function itemLabel(item: MemoryItem): string {
  return capitalise(item.subtype ?? item.type);
}

/** The detail pane's type line: "Text (Url)" for an item with a subtype. */
export function typeDescription(item: MemoryItem): string {
  return capitalise(item.subtype ? `${item.type} (${item.subtype})` : item.type);
}

export function itemIcon(item: MemoryItem): { icon: string; color: string } {
  if (item.subtype === 'url') return { icon: 'i-lucide:link', color: '#1677ff' };
  if (item.subtype === 'email') return { icon: 'i-lucide:mail', color: '#fa8c16' };
  if (item.type === 'html') return { icon: 'i-lucide:layers', color: '#722ed1' };
  if (item.type === 'image') return { icon: 'i-lucide:image', color: '#52c41a' };
  return { icon: 'i-lucide:align-left', color: '#8c8c8c' };
}

export interface QuickAction {
  key: string;
  textKey: string;
  icon: string;
  style: 'primary' | 'default' | 'danger';
}

const d = 'workspace.prompts.memory.details.';

/** The detail pane's quick actions for an item, in their fixed order. */
export function quickActions(item: MemoryItem): QuickAction[] {
  const all: (QuickAction & { when: boolean })[] = [
    { key: 'copy', textKey: `${d}copy`, icon: 'i-lucide:copy', style: 'primary', when: true },
    { key: 'paste_as_plain', textKey: `${d}paste_as_plain`, icon: 'i-lucide:align-left', style: 'default', when: true },
    { key: 'open_url', textKey: `${d}open_url`, icon: 'i-lucide:external-link', style: 'default', when: item.subtype === 'url' },
    { key: 'send_email', textKey: `${d}send_email`, icon: 'i-lucide:mail', style: 'default', when: item.subtype === 'email' },
    { key: 'save_image', textKey: `${d}save_image`, icon: 'i-lucide:download', style: 'default', when: item.type === 'image' },
    { key: 'extract_plain_text', textKey: `${d}extract_plain_text`, icon: 'i-lucide:align-left', style: 'default', when: item.type === 'html' },
    { key: 'share', textKey: `${d}share`, icon: 'i-lucide:arrow-up', style: 'default', when: true },
    { key: 'delete', textKey: `${d}delete`, icon: 'i-lucide:trash-2', style: 'danger', when: true },
  ];
  return all.filter((a) => a.when).map(({ when: _when, ...a }) => a);
}

/** Only plain text items offer similar items. */
export const showsSimilarItems = (item: MemoryItem) => item.type === 'text';
