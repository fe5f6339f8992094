import { beforeEach, describe, expect, it } from 'vitest';
import { resetStores } from '../testing/mocks';
import {
  betaStore,
  getSettingDefault,
  globalStore,
  isSectionDisabled,
  isSectionVisible,
  isSettingVisible,
} from './stores';

beforeEach(resetStores);

describe('defaults', () => {
  it('start in Hebrew with the default shortcuts and an empty environment', () => {
    expect(globalStore.appearance).toEqual({ theme: 'auto', isDark: false, language: 'he-IL' });
    expect(globalStore.shortcut).toEqual({
      clipboard: 'Alt+V',
      preference: 'Alt+X',
      agent: 'Alt+A',
      quickPaste: { enable: true, value: 'Command+Shift' },
    });
    expect(globalStore.env).toEqual({});
    expect(globalStore.analytics.enabled).toBe(true);
  });
});

describe('section and row queries', () => {
  it.each([
    ['clipboard section', () => isSectionVisible('clipboard'), false, true],
    ['unknown section', () => isSectionVisible('nothing'), false, true],
    ['silent-start row', () => isSettingVisible('general', 'silentStart'), false, true],
    ['theme row', () => isSettingVisible('general', 'theme'), true, true],
    ['row the section lacks', () => isSettingVisible('general', 'nothing'), false, true],
    ['row of an unknown section', () => isSettingVisible('nothing', 'theme'), false, true],
    ['history rows disabled', () => isSectionDisabled('history'), true, false],
  ])('%s: %s with the defaults, %s with the beta switch off', (_, query, withDefaults, whenOff) => {
    expect(Boolean(query())).toBe(withDefaults);
    betaStore.enabled = false;
    expect(Boolean(query())).toBe(whenOff);
  });

  it('gives the defaults shown in the disabled history rows', () => {
    expect(getSettingDefault('history', 'maxCount')).toBe(30);
    expect(getSettingDefault('history', 'duration')).toBe(3);
    expect(getSettingDefault('history', 'nothing')).toBeUndefined();
    expect(getSettingDefault('nothing', 'maxCount')).toBeUndefined();
  });
});
