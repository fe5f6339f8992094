import { beforeEach, describe, expect, it, vi } from 'vitest';

const sent = vi.hoisted(() => [] as Array<[string, unknown]>);
vi.mock('../platform/core', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  invoke: vi.fn(async (cmd: string, args: unknown) => {
    sent.push([cmd.split('|')[1], args]);
    return null;
  }),
}));
vi.mock('../platform/sql', () => ({}));
vi.mock('../platform/fs', () => ({}));
vi.mock('../platform/app', () => ({}));
vi.mock('../platform/path', () => ({}));

import { clipboardStore } from './clipboardStore';
import { globalStore } from '../shell/stores/stores';
import type { HistoryEntry } from './rowCheck';
import { pasteEntry, writeClipboard } from './writeBack';

const entry = (type: HistoryEntry['type'], value: string, search = ''): HistoryEntry =>
  ({ id: 'x', type, group: 'text', value, search, count: 0, favorite: false, createTime: '' }) as HistoryEntry;

beforeEach(() => {
  sent.length = 0;
  globalStore.env.saveDataDir = '/data';
  clipboardStore.content.pastePlain = false;
});

describe('writing an entry back', () => {
  it.each([
    [entry('text', 'hi'), false, [['write_text', { value: 'hi' }]]],
    [entry('html', '<b>x</b>', 'x'), false, [['write_html', { text: 'x', html: '<b>x</b>' }]]],
    [entry('html', '<b>x</b>', 'x'), true, [['write_text', { value: 'x' }]]],
    [entry('rtf', '{\\rtf1 x}', 'x'), true, [['write_text', { value: 'x' }]]],
    [entry('image', '42.png'), false, [['write_image', { value: '/data/images/42.png' }]]],
    [entry('image', '/data/images/42.png'), false, [['write_image', { value: '/data/images/42.png' }]]],
    [entry('files', '["/a","/b"]'), false, [['write_files', { value: ['/a', '/b'] }]]],
  ])('%j with the plain-paste switch %s', async (e, pastePlain, expected) => {
    clipboardStore.content.pastePlain = pastePlain;
    await writeClipboard(e);
    expect(sent).toEqual(expected);
  });

  it('refuses an image value that leaves the images folder', async () => {
    await expect(writeClipboard(entry('image', '../../secret.png'))).rejects.toThrow();
    expect(sent).toEqual([]);
  });

  it('writes nothing for no entry or an unknown kind', async () => {
    expect(await writeClipboard(undefined)).toBeUndefined();
    expect(await writeClipboard(entry('other' as never, 'x'))).toBeUndefined();
    expect(sent).toEqual([]);
  });
});

describe('pasting', () => {
  it.each([
    ['files as one path a line', entry('files', '["/a/1.txt","/b/2.txt"]'), '/a/1.txt\n/b/2.txt'],
    ['HTML as its plain text', entry('html', '<b>x</b>', 'x'), 'x'],
    ['an image as its recognised text, even when empty', entry('image', '42.png', ''), ''],
  ])('plain paste writes %s, then pastes', async (_n, e, text) => {
    await pasteEntry(e, true);
    expect(sent).toEqual([['write_text', { value: text }], ['paste', undefined]]);
  });

  it('pastes nothing without an entry', async () => {
    await pasteEntry(undefined);
    expect(sent).toEqual([]);
  });

  it('sends no paste when the write fails', async () => {
    await expect(pasteEntry(entry('files', 'not json'))).rejects.toThrow();
    expect(sent).toEqual([]);
  });
});
