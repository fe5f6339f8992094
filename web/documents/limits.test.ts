import { describe, expect, it } from 'vitest';
import { isTooLarge } from './limits';

describe('the document size limit', () => {
  it.each([
    ['exactly the limit', 2 * 1024 * 1024, false],
    ['one byte over', 2 * 1024 * 1024 + 1, true],
    ['an empty file', 0, false],
    ['an unknown size', undefined, false],
  ])('%s', (_, size, over) => {
    expect(isTooLarge(size, 2)).toBe(over);
  });
});
