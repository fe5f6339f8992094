import { describe, expect, it } from 'vitest';
import { buttonsOf, dragButton, moveToShown, moveToUnused, unusedButtons } from './operationButtons';

const ALL = ['copy', 'pastePlain', 'note', 'star', 'delete'];

describe('the two lists', () => {
  it('splits the default into copy on the right and the rest in table order on the left', () => {
    expect(buttonsOf(['copy']).map((b) => b.key)).toEqual(['copy']);
    expect(unusedButtons(['copy']).map((b) => b.key)).toEqual(['pastePlain', 'note', 'star', 'delete']);
  });

  it('skips stored keys that name no button', () => {
    expect(buttonsOf(['star', 'bogus', 'copy']).map((b) => b.key)).toEqual(['star', 'copy']);
  });

  it.each([
    ['moved ones come first, in the order ticked', moveToShown(['copy'], ['delete', 'note']), ['delete', 'note', 'copy']],
    ['moving every button left stores an empty list', moveToUnused(ALL, ALL), []],
    ['moving left keeps the order of the rest', moveToUnused(ALL, ['pastePlain', 'star']), ['copy', 'note', 'delete']],
  ])('%s', (_name, result, expected) => {
    expect(result).toEqual(expected);
  });
});

describe('dragging within the shown list', () => {
  // from, to, drop position (to-1 before, to onto, to+1 after)
  it.each([
    ['copy onto note', 0, 2, 2, ['pastePlain', 'note', 'copy', 'star', 'delete']],
    ['delete before note', 4, 2, 1, ['copy', 'pastePlain', 'note', 'delete', 'star']],
    ['delete before copy', 4, 0, -1, ['delete', 'copy', 'pastePlain', 'note', 'star']],
    ['note after copy', 2, 0, 1, ['copy', 'note', 'pastePlain', 'star', 'delete']],
    ['delete onto copy', 4, 0, 0, ['delete', 'copy', 'pastePlain', 'note', 'star']],
    ['delete before pastePlain', 4, 1, 0, ['copy', 'delete', 'pastePlain', 'note', 'star']],
    ['copy after star', 0, 3, 4, ['pastePlain', 'note', 'star', 'copy', 'delete']],
  ])('%s', (_name, from, to, drop, expected) => {
    const list = [...ALL];
    dragButton(list, from, to, drop);
    expect(list).toEqual(expected);
  });
});
