import { describe, expect, it, vi } from 'vitest';

vi.mock('../platform/fs', async () => (await import('../shell/testing/fakeNative')).fs);
vi.mock('../platform/app', async () => (await import('../shell/testing/fakeNative')).app);
vi.mock('../platform/path', async () => (await import('../shell/testing/fakeNative')).path);
vi.mock('../platform/log', async () => (await import('../shell/testing/fakeNative')).log);
vi.mock('../platform/shell', () => ({ open: vi.fn() }));

import { externalLinkTarget, runStartUp, startUp } from './App';

const PAGE = 'tervox://localhost/index.html/#/preference';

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
