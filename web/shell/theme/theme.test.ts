// @vitest-environment jsdom
import { expect, it } from 'vitest';
import { injectThemeVariables, themeStyleText, tokenVariableName } from './theme';

it.each([
  ['colorPrimary', '--ant-color-primary'],
  ['fontSizeHeading1', '--ant-font-size-heading-1'],
  ['borderRadiusLG', '--ant-border-radius-lg'],
  ['motionDurationMid', '--ant-motion-duration-mid'],
])('%s is published as %s', (token, name) => {
  expect(tokenVariableName(token)).toBe(name);
});

it('writes one line per token under the selector', () => {
  expect(themeStyleText(':root', { colorPrimary: '#1677ff', lineWidth: 1 })).toBe(
    ':root{\n--ant-color-primary: #1677ff;\n--ant-line-width: 1;\n}',
  );
});

it('adds exactly a light and then a dark style element', () => {
  const before = document.head.querySelectorAll('style').length;
  injectThemeVariables();
  const added = [...document.head.querySelectorAll('style')].slice(before);
  expect(added.map((s) => s.dataset.theme)).toEqual(['light', 'dark']);
  expect(added[0].textContent).toMatch(/^:root\{\n--ant-/);
  expect(added[1].textContent).toMatch(/^html\.dark\{\n/);
  expect(added[1].textContent).toContain('--ant-color-primary:');
});
