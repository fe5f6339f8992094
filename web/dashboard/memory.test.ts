import { describe, expect, it } from 'vitest';
import {
  SAMPLE_MEMORY_ITEMS,
  defaultCollections,
  filterForCollection,
  itemIcon,
  newCollection,
  quickActions,
  typeDescription,
  visibleItems,
} from './memory';

const ids = (search: string, filter = 'all') => visibleItems(SAMPLE_MEMORY_ITEMS, search, filter).map((i) => i.id);
const item = (id: number) => SAMPLE_MEMORY_ITEMS.find((i) => i.id === id)!;

describe('the visible items', () => {
  it.each([
    ['nothing typed shows all five in order', '', 'all', [1, 2, 3, 4, 5]],
    ['search ignores case', 'LEGAL', 'all', [1, 3]],
    ['a note is searched', 'logo', 'all', [4]],
    ['markup is searched as text', 'h2', 'all', [3]],
    ['the source is not searched', 'photoshop', 'all', []],
    ['a blank is not trimmed away', ' ', 'all', [1, 3, 4]],
    ['text takes the html item too', '', 'text', [1, 2, 3, 5]],
    ['image', '', 'image', [4]],
    ['url matches the subtype', '', 'url', [2]],
    ['starred', '', 'starred', [1, 3]],
    ['search and filter together', 'legal', 'text', [1, 3]],
  ])('%s', (_, search, filter, expected) => {
    expect(ids(search, filter)).toEqual(expected);
  });

  it('selecting a collection filters only for "starred"', () => {
    expect(['all', 'starred', 'legal', 'research', 'collection-1'].map(filterForCollection)).toEqual([
      'all', 'starred', 'all', 'all', 'all',
    ]);
  });
});

describe('adding a collection', () => {
  it.each([
    ['trims the name', '  Contracts  ', { id: 'collection-1700000000000', name: 'Contracts', itemCount: 0 }],
    ['ignores a blank name', '   ', null],
    ['ignores an empty name', '', null],
  ])('%s', (_, typed, expected) => {
    expect(newCollection(typed, 1700000000000)).toEqual(expected);
  });
});

describe('an item', () => {
  it('has its quick actions in order', () => {
    const keys = (id: number) => quickActions(item(id)).map((a) => a.key);
    const common = ['copy', 'paste_as_plain', 'share', 'delete'];
    expect(keys(1)).toEqual(common);
    expect(keys(2)).toEqual(['copy', 'paste_as_plain', 'open_url', 'share', 'delete']);
    expect(keys(3)).toEqual(['copy', 'paste_as_plain', 'extract_plain_text', 'share', 'delete']);
    expect(keys(4)).toEqual(['copy', 'paste_as_plain', 'save_image', 'share', 'delete']);
    expect(keys(5)).toEqual(['copy', 'paste_as_plain', 'send_email', 'share', 'delete']);
  });

  it('has an icon and type line by subtype first, then type', () => {
    expect([1, 2, 3, 4, 5].map((id) => itemIcon(item(id)).icon)).toEqual([
      'i-lucide:align-left', 'i-lucide:link', 'i-lucide:layers', 'i-lucide:image', 'i-lucide:mail',
    ]);
    expect([1, 2, 3].map((id) => typeDescription(item(id)))).toEqual(['Text', 'Text (Url)', 'Html']);
  });
});

it('names the four collections in the language given at mount', () => {
  const list = defaultCollections((k) => `«${k.split('.').pop()}»`);
  expect(list.map((c) => [c.id, c.name, c.itemCount])).toEqual([
    ['all', '«all_items»', 5], ['starred', '«starred»', 2], ['legal', '«legal_documents»', 3], ['research', '«research»', 1],
  ]);
});
