// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { hasOpenDialog, hasOpenPopup, POPUP_MARK } from './popups';

describe('whether Escape meets an open dialog', () => {
  const page = (...displays: string[]) => ({ querySelectorAll: () => displays.map((display) => ({ style: { display } })) as never });
  it.each([
    ['no dialog', page(), false],
    ['a dialog on screen', page(''), true],
    ['only dialogs kept hidden', page('none', 'none'), false],
    ['a hidden dialog and one on screen', page('none', ''), true],
  ])('%s', (_, root, open) => {
    expect(hasOpenDialog(root)).toBe(open);
  });
});

describe('whether Escape meets an open pop-up', () => {
  // Elements by their class attribute, found as the page's selectors find them.
  const page = (...classes: string[]) => ({
    querySelectorAll: (selector: string) =>
      classes
        .map((c) => ({ classList: new Set(c.split(' ')), style: { display: '' } }))
        .filter((el) => el.classList.has(selector.slice(1)))
        .map((el) => ({ ...el, classList: { contains: (name: string) => el.classList.has(name) } })) as never,
  });
  it.each([
    ['nothing open', page(), false],
    ['the user menu open', page('ant-dropdown ant-dropdown-placement-bottomRight'), true],
    ['the user menu closed again', page('ant-dropdown ant-dropdown-hidden'), false],
    ['a select list open', page('ant-select-dropdown'), true],
    ['a closed menu beside an open select list', page('ant-dropdown ant-dropdown-hidden', 'ant-select-dropdown'), true],
    ['a tooltip, which Escape does not close', page('ant-tooltip'), false],
  ])('%s', (_, root, open) => {
    expect(hasOpenPopup(root)).toBe(open);
  });
});

describe("whether Escape meets a page's own panel", () => {
  it.each([
    ['a marked panel open', `<div ${POPUP_MARK}></div>`, true],
    ['only unmarked page content', '<div class="prompts-filter-panel"></div>', false],
  ])('%s', (_, html, open) => {
    const root = document.createElement('div');
    root.innerHTML = html;
    expect(hasOpenPopup(root)).toBe(open);
  });
});
