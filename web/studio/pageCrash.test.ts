import { describe, expect, it } from 'vitest';
import { crashNotice } from './pageCrash';

const t = (key: string) => `<${key}>`;

describe('the notice of a crashed page', () => {
  it.each([
    ['a first crash of the panel', { windowLabel: 'main', crashes: 1, reloadInMs: 300 },
      { key: 'page-crash-main', descriptionKey: 'preference.page_crash.reloading', values: { window: '<preference.page_crash.window.main>', crashes: 1, seconds: 1 }, captureLost: true }],
    ['the panel crashing again and again', { windowLabel: 'main', crashes: 6, reloadInMs: 9600 },
      { key: 'page-crash-main', descriptionKey: 'preference.page_crash.retrying', values: { window: '<preference.page_crash.window.main>', crashes: 6, seconds: 10 }, captureLost: true }],
    ['the agent window', { windowLabel: 'agent', crashes: 2, reloadInMs: 600 },
      { key: 'page-crash-agent', descriptionKey: 'preference.page_crash.retrying', values: { window: '<preference.page_crash.window.agent>', crashes: 2, seconds: 1 }, captureLost: false }],
    ['a payload without counts', { windowLabel: 'agent' },
      { key: 'page-crash-agent', descriptionKey: 'preference.page_crash.reloading', values: { window: '<preference.page_crash.window.agent>', crashes: 1, seconds: 1 }, captureLost: false }],
  ])('%s', (_name, payload, notice) => {
    expect(crashNotice(payload, t)).toEqual(notice);
  });

  it.each([[null], ['main'], [{}], [{ windowLabel: 'other' }], [{ windowLabel: 'toString' }]])('no notice for %j', (payload) => {
    expect(crashNotice(payload, t)).toBeNull();
  });
});
