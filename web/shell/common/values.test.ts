// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { resetStores } from '../testing/mocks';
import { globalStore } from '../stores/stores';
import { isLinux, isMacOS, isUrl, isWindows } from './values';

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

it('knows the platform only once it is filled in', () => {
  expect([isMacOS(), isWindows(), isLinux()]).toEqual([false, false, false]);
  globalStore.env.platform = 'macos';
  expect([isMacOS(), isWindows(), isLinux()]).toEqual([true, false, false]);
});
