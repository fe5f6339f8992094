import { describe, expect, it, vi } from 'vitest';

vi.mock('./historyWrites', async (o) => ({ ...(await o<object>()), updateHistory: vi.fn(async () => {}) }));
vi.mock('./historyImages', async (o) => ({ ...(await o<object>()), deleteHistory: vi.fn(async () => {}) }));
vi.mock('../platform/sql', () => ({}));

import { ref, snapshot } from 'valtio';
import { browserLink, contextMenuItems, exportFileName, removeEntry, toggleFavorite } from './cardActions';
import type { HistoryEntry } from './rowCheck';
import { createPanelState, updateEntry } from './panelState';

const e = (fields: Partial<HistoryEntry>) =>
  ({ id: 'x', type: 'text', group: 'text', value: 'v', search: 'v', count: 1, favorite: false, createTime: '', ...fields }) as HistoryEntry;
const actions = (entry: HistoryEntry) => contextMenuItems(entry, false).map((i) => i.key.split('.').pop());

describe('context menu', () => {
  it.each([
    ['plain text', e({}), ['copy', 'note', 'favorite', 'export_as_file', 'delete']],
    ['a link', e({ subtype: 'url' }), ['copy', 'note', 'favorite', 'open_in_browser', 'export_as_file', 'delete']],
    ['a favourite path', e({ subtype: 'path', favorite: 1 }), ['copy', 'note', 'unfavorite', 'export_as_file', 'show_in_file_explorer', 'delete']],
    ['HTML', e({ type: 'html' }), ['copy', 'note', 'paste_as_plain_text', 'favorite', 'export_as_file', 'delete']],
    ['an image with text', e({ type: 'image', group: 'image', search: 'hi' }), ['copy', 'note', 'paste_ocr_text', 'favorite', 'preview_image', 'download_image', 'delete']],
    ['an image with blank text', e({ type: 'image', group: 'image', search: ' \n' }), ['copy', 'note', 'favorite', 'preview_image', 'download_image', 'delete']],
    ['files', e({ type: 'files', group: 'files' }), ['copy', 'note', 'paste_as_path', 'favorite', 'show_in_file_explorer', 'delete']],
  ])('for %s', (_n, entry, items) => expect(actions(entry)).toEqual(items));
});

describe('deleting moves the active mark', () => {
  const state = () => {
    const s = createPanelState();
    s.list = ['a', 'b', 'c'].map((id) => e({ id }));
    return s;
  };
  it.each([
    ['the middle entry, to the one below', 1, 'c'],
    ['the last entry, to the one above', 2, 'b'],
  ])('%s', (_n, index, next) => {
    const s = state();
    s.activeId = s.list[index].id;
    removeEntry(s, s.list[index], index);
    expect(s.activeId).toBe(next);
    expect(s.list).toHaveLength(2);
  });
});

describe('a changed entry', () => {
  // The cards see entries through snapshots: a change must reach the next one.
  it.each([
    ['favourite toggle', (s: ReturnType<typeof createPanelState>) => toggleFavorite(s, s.list[1]), { favorite: true }],
    ['new fields', (s: ReturnType<typeof createPanelState>) => updateEntry(s, 'b', { note: 'n', search: 's' }), { note: 'n', search: 's' }],
  ])('shows in the next snapshot after a %s, the other entries unchanged', (_n, change, fields) => {
    const s = createPanelState();
    // Held as a load holds them.
    s.list = ['a', 'b', 'c'].map((id) => ref(e({ id })));
    const before = snapshot(s).list;
    change(s);
    const after = snapshot(s).list;
    expect(after[1]).toEqual({ ...before[1], ...fields });
    expect(after[1]).not.toBe(before[1]);
    expect([after[0], after[2]]).toEqual([before[0], before[2]]);
  });

  it('is not found when it has left the list', () => {
    const s = createPanelState();
    s.list = [e({ id: 'a' })];
    expect(updateEntry(s, 'gone', { favorite: true })).toBeUndefined();
    expect(s.list).toEqual([e({ id: 'a' })]);
  });
});

it.each([
  ['example.com', 'http://example.com'],
  ['https://example.com', 'https://example.com'],
])('opens %s as %s', (v, link) => expect(browserLink(v)).toBe(link));

it('names exports with an underscore and a space', () => expect(exportFileName('App', 'abc', 'txt')).toBe('App_ abc.txt'));
