// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { isColor, isEmail, isImageFile } from './textKinds';

describe('isEmail', () => {
  it.each([
    ['john@example.com', true],
    ['张三@example.cn', true],
    ['me@mail.example.co', true],
    ['john.doe@example.com', false],
    ['john+x@example.com', false],
    ['john_doe@example.com', false],
    ['john@localhost', false],
    [' john@example.com', false],
  ])('%s → %s', (text, expected) => {
    expect(isEmail(text)).toBe(expected);
  });
});

describe('isColor', () => {
  it.each([
    ['#ff0000', true],
    ['red', true],
    ['rgb(1, 2, 3)', true],
    ['transparent', true],
    ['linear-gradient(red, blue)', true],
    ['inherit', false],
    ['Window', false],
    ['currentColor', false],
    ['url(#x)', false],
    ['curly', false],
    ['banana', false],
  ])('%s → %s', (text, expected) => {
    expect(isColor(text)).toBe(expected);
  });

  it('leaves a text longer than any colour unparsed, blanks and all', () => {
    expect(isColor(`${' '.repeat(1 << 20)}red`)).toBe(false);
  });
});

describe('isImageFile', () => {
  it.each([
    ['photo.JPG', true],
    ['scan.tif', true],
    ['scan.TIFF', true],
    ['anim.apng', true],
    ['/a/b/c.webp', true],
    ['archive.gz', false],
    ['notes.txt', false],
    ['photo.jpg.txt', false],
    ['jpg', false],
  ])('%s → %s', (name, expected) => {
    expect(isImageFile(name)).toBe(expected);
  });
});
