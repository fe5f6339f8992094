// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { resetStores } from '../testing/mocks';
import { globalStore } from '../stores/stores';
import { isColor, isEmail, isImageFile, isLinux, isMacOS, isUrl, isWindows } from './values';

beforeEach(resetStores);

describe('isUrl', () => {
  it.each([
    ['https://example.com', true],
    ['https://example.com/a/b?c=1', true],
    ['//example.com', true],
    ['http://localhost:8080/path', true],
    ['http://localhost', true],
    ['example.com', false],
    ['http://a.b', false],
    ['http://exa mple.com', false],
    ['mailto:someone@example.com', false],
    [42, false],
    [null, false],
  ])('%s → %s', (value, expected) => {
    expect(isUrl(value)).toBe(expected);
  });
});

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

it('knows the platform only once it is filled in', () => {
  expect([isMacOS(), isWindows(), isLinux()]).toEqual([false, false, false]);
  globalStore.env.platform = 'macos';
  expect([isMacOS(), isWindows(), isLinux()]).toEqual([true, false, false]);
});
