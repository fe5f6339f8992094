import { describe, expect, it } from 'vitest';
import { rowProblem, toEntry } from './rowCheck';

const good = {
  id: 'abc',
  type: 'text',
  group: 'text',
  value: 'hello',
  search: 'hello',
  count: 5,
  width: null,
  height: null,
  favorite: 0,
  createTime: '2026-12-15 10:00:00',
  note: null,
  subtype: null,
};

describe('history rows as they are loaded', () => {
  it.each<[string, Record<string, unknown>, string | null]>([
    ['a text row', {}, null],
    ['an html row', { type: 'html', value: '<b>x</b>' }, null],
    ['an image row', { type: 'image', group: 'image', value: '1.png', width: 800, height: 600 }, null],
    ['a files row', { type: 'files', group: 'files', value: '["/tmp/a","/tmp/b"]' }, null],
    ['a favourite given as true', { favorite: true }, null],
    ['an unknown subtype is only a label', { subtype: 'weird' }, null],
    ['no id', { id: null }, 'id is missing'],
    ['an empty id', { id: '' }, 'id is missing'],
    ['an unknown type', { type: 'video' }, 'unknown type "video"'],
    ['no type', { type: null }, 'unknown type null'],
    ['a type named as an object member', { type: 'constructor' }, 'unknown type "constructor"'],
    ['a group that does not fit', { type: 'image', group: 'text', value: '1.png' }, 'group "text" does not fit type image'],
    ['a text with no value', { value: null }, 'value is not text'],
    ['a number as value', { value: 42 }, 'value is not text'],
    ['an image without a file', { type: 'image', group: 'image', value: '' }, 'image has no file'],
    ['files that are an object', { type: 'files', group: 'files', value: '{"a":1}' }, 'value is not a list of paths'],
    ['files that are not JSON', { type: 'files', group: 'files', value: '/tmp/a' }, 'value is not JSON'],
    ['files holding a number', { type: 'files', group: 'files', value: '["/tmp/a",1]' }, 'value holds something that is not a path'],
    ['a count that is text', { count: '5' }, 'count is not a size'],
    ['a negative count', { count: -1 }, 'count is not a size'],
    ['a width that is text', { width: 'wide' }, 'width or height is not a size'],
    ['a favourite of 2', { favorite: 2 }, 'favorite is not a flag'],
    ['no creation time', { createTime: null }, 'createTime is not text'],
    ['a note that is a number', { note: 7 }, 'search, note or subtype is not text'],
  ])('%s', (_name, patch, problem) => {
    expect(rowProblem({ ...good, ...patch })).toBe(problem);
  });

  it('passes a good row through as it is', () => {
    expect(toEntry(good)).toBe(good);
  });

  it('turns a bad row into an unreadable entry that keeps only its id and time', () => {
    const entry = toEntry({ ...good, type: 'files', group: 'files', value: '{"a":1}' });
    expect(entry).toEqual({
      id: 'abc',
      type: 'text',
      group: 'text',
      value: '',
      search: '',
      count: 0,
      favorite: false,
      createTime: '2026-12-15 10:00:00',
      unreadable: 'value is not a list of paths',
    });
  });

  it('gives rows without an id a key of their own and marks them', () => {
    expect(toEntry({ ...good, id: null, createTime: 5 }, 3)).toMatchObject({ id: 'unreadable-3', createTime: '', missingId: true });
  });
});
