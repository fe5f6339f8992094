import { describe, expect, it } from 'vitest';
import { crashNotice, noticeKey } from './pageCrash';

const t = (key: string) => `<${key}>`;

describe('the notice of a crashed page', () => {
  it.each([
    ['a first crash of the panel', { windowLabel: 'main', crashes: 1, reloadInMs: 300 },
      { key: 'page-crash-main', descriptionKey: 'preference.page_crash.reloading', values: { window: '<preference.page_crash.window.main>', crashes: 1, seconds: 1 }, captureKept: true }],
    ['the panel crashing again and again', { windowLabel: 'main', crashes: 6, reloadInMs: 9600 },
      { key: 'page-crash-main', descriptionKey: 'preference.page_crash.retrying', values: { window: '<preference.page_crash.window.main>', crashes: 6, seconds: 10 }, captureKept: true }],
    ['a payload without counts', { windowLabel: 'main' },
      { key: 'page-crash-main', descriptionKey: 'preference.page_crash.reloading', values: { window: '<preference.page_crash.window.main>', crashes: 1, seconds: 1 }, captureKept: true }],
  ])('%s', (_name, payload, notice) => {
    expect(crashNotice(payload, t)).toEqual(notice);
  });

  // The agent window shares the studio's page process: its crash is the studio's own.
  it.each([[null], ['main'], [{}], [{ windowLabel: 'other' }], [{ windowLabel: 'toString' }], [{ windowLabel: 'agent' }], [{ windowLabel: 'preference' }]])('no notice for %j', (payload) => {
    expect(crashNotice(payload, t)).toBeNull();
    expect(noticeKey(payload)).toBeNull();
  });
});
