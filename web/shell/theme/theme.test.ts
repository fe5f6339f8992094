import { expect, it } from 'vitest';
import { themeStyleText, themeVariablesSheet, tokenVariableName } from './theme';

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

it('holds the light tokens for the page and the dark ones under its dark class', () => {
  const [light, dark] = themeVariablesSheet().split('\n}\n');
  expect(light).toMatch(/^:root\{\n--ant-/);
  expect(dark).toMatch(/^html\.dark\{\n/);
  expect(light).toContain('--ant-color-primary: #1366d6;');
  expect(dark).toContain('--ant-color-bg-container: #141414;');
});
