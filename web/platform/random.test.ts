import { describe, expect, it } from 'vitest';
import { randomText } from './random';

describe('randomText', () => {
  const sequence = (...values: number[]) => {
    let i = 0;
    return () => values[i++ % values.length];
  };

  it.each([
    ['the first letter for 0', () => 0, 'aaaa'],
    ['the last letter just below 1', () => 0.9999, 'dddd'],
    ['the last letter for a generator that answers 1', () => 1, 'dddd'],
    ['one letter per draw, in order', sequence(0, 0.25, 0.5, 0.75), 'abcd'],
  ])('picks %s', (_name, random, expected) => {
    expect(randomText(4, 'abcd', random)).toBe(expected);
  });

  it('draws from the secure generator by default, within the alphabet', () => {
    const texts = Array.from({ length: 50 }, () => randomText(21, 'xyz'));
    for (const text of texts) expect(text).toMatch(/^[xyz]{21}$/);
    expect(new Set(texts).size).toBe(50);
    // Every letter turns up: the draws are spread over the whole alphabet.
    expect(new Set(texts.join(''))).toEqual(new Set('xyz'));
  });
});
