import { describe, expect, it, vi } from 'vitest';

vi.mock('../platform/fs', async () => (await import('../shell/testing/fakeNative')).fs);
vi.mock('../platform/app', async () => (await import('../shell/testing/fakeNative')).app);
vi.mock('../platform/path', async () => (await import('../shell/testing/fakeNative')).path);
vi.mock('../platform/log', async () => (await import('../shell/testing/fakeNative')).log);
vi.mock('../platform/shell', () => ({ open: vi.fn() }));

import { externalLinkTarget, hasOpenDialog, hasOpenPopup, runStartUp, startUp } from './App';

const PAGE = 'tervox://localhost/index.html/#/preference';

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

describe('the address a clicked link opens', () => {
  it.each([
    ['a web page', 'https://example.com/a', 'https://example.com/a'],
    ['a plain web address', 'http://example.org', 'http://example.org/'],
    ['a mail link', 'mailto:someone@example.com', null],
    ['a page route', '#/agent', null],
    ['a local script', 'file:///tmp/run.sh', null],
    ['nothing', '', null],
  ])('%s', (_, href, expected) => {
    expect(externalLinkTarget(href, PAGE)).toBe(expected);
  });
});

it('runs the start-up steps in order and goes on after a failed one', async () => {
  const done: string[] = [];
  const reported: unknown[] = [];
  await runStartUp(
    [
      async () => void done.push('geometry'),
      async () => {
        done.push('settings');
        throw 'damaged settings file';
      },
      async () => void done.push('gallery'),
    ],
    (e) => reported.push(e),
  );
  expect(done).toEqual(['geometry', 'settings', 'gallery']);
  expect(reported).toEqual(['damaged settings file']);
});

it('runs the start-up chains at once: a slow chain holds no other', async () => {
  const done: string[] = [];
  const reported: unknown[] = [];
  let answerGeometry!: () => void;
  const geometryFile = new Promise<void>((r) => (answerGeometry = r));
  const started = startUp(
    [
      [async () => (await geometryFile, done.push('geometry'))],
      [
        async () => {
          done.push('settings');
          throw 'damaged settings file';
        },
        async () => void done.push('gallery'),
      ],
    ],
    (e) => reported.push(e),
  );
  await vi.waitFor(() => expect(done).toEqual(['settings', 'gallery']));
  answerGeometry();
  await started;
  expect(done).toEqual(['settings', 'gallery', 'geometry']);
  expect(reported).toEqual(['damaged settings file']);
});
