import { beforeEach, describe, expect, it } from 'vitest';
import { subscribe } from 'valtio';
import { resetStores } from '../testing/mocks';
import {
  betaStore,
  clipboardStore,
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

  it('place the panel at the cursor, floating, and show only the copy button', () => {
    expect(clipboardStore.window).toEqual({ style: 'float', position: 'follow', backTop: true, showAll: true });
    expect(clipboardStore.content.operationButtons).toEqual(['copy']);
    expect(clipboardStore.history).toEqual({ duration: 1, unit: 1, maxCount: 10 });
    expect(clipboardStore.agent).toEqual({
      contextCaptured: false,
      capturedContent: null,
      showNoSelectionDialog: false,
      captureInProgress: false,
    });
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

it('tells a subscriber of three changes in one turn once', async () => {
  let calls = 0;
  const stop = subscribe(clipboardStore, () => calls++);
  clipboardStore.content.autoSort = true;
  clipboardStore.audio.copy = true;
  clipboardStore.window.position = 'center';
  await new Promise((r) => setTimeout(r, 0));
  stop();
  expect(calls).toBe(1);
});
