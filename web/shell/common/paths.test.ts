import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../platform/app', async () => (await import('../testing/fakeNative')).app);
vi.mock('../../platform/path', async () => (await import('../testing/fakeNative')).path);

import * as native from '../testing/fakeNative';
import { resetStores } from '../testing/mocks';
import { globalStore } from '../stores/stores';
import {
  getDatabasePath,
  getIconsDir,
  getImagesDir,
  getSaveDataDir,
  getStoreFilePath,
  getWindowStateFilePath,
  joinPaths,
  resolveImagePath,
} from './paths';

beforeEach(resetStores);

describe('joinPaths', () => {
  it.each([
    [['/data/', 'images'], '/data/images'],
    [['/data', 'file.db'], '/data/file.db'],
    [['/data//', 'x'], '/data//x'],
    [['/data', '', 'x'], '/data//x'],
    [['/', 'x'], '/x'],
    [['/data/'], '/data'],
  ])('%j → %s', (parts, expected) => {
    expect(joinPaths(...parts)).toBe(expected);
  });
});

describe('data folder paths', () => {
  it('fail until the data folder is known', () => {
    expect(() => getSaveDataDir()).toThrow();
  });

  it('name the images and icons folders inside the data folder', () => {
    globalStore.env.saveDataDir = '/data/tervox/';
    expect(getSaveDataDir()).toBe('/data/tervox');
    expect(getImagesDir()).toBe('/data/tervox/images');
    expect(getIconsDir()).toBe('/data/tervox/icons');
  });

  it.each([
    ['a bare file name goes into the images folder', '1.png', '/d/images/1.png'],
    ['a path already there stays', '/d/images/1.png', '/d/images/1.png'],
    ['a path elsewhere is appended whole', '/tmp/1.png', '/d/images//tmp/1.png'],
  ])('resolveImagePath: %s', (_, value, expected) => {
    globalStore.env.saveDataDir = '/d';
    expect(resolveImagePath(value)).toBe(expected);
  });
});


it('moves the database and images with the data folder, never the two settings files', async () => {
  globalStore.env.saveDataDir = '/elsewhere';
  expect(await getDatabasePath()).toBe('/elsewhere/Tervox AI Studio.db');
  expect(getImagesDir()).toBe('/elsewhere/images');
  expect(await getStoreFilePath()).toBe(`${native.env.appData}/.store.json`);
  expect(await getWindowStateFilePath()).toBe(`${native.env.appData}/.window-state.json`);
});
