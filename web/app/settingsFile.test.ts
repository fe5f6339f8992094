import { beforeEach, describe, expect, it, vi } from 'vitest';
import { snapshot } from 'valtio';

vi.mock('../platform/fs', async () => (await import('../shell/testing/fakeNative')).fs);
vi.mock('../platform/app', async () => (await import('../shell/testing/fakeNative')).app);
vi.mock('../platform/path', async () => (await import('../shell/testing/fakeNative')).path);
vi.mock('../platform/log', async () => (await import('../shell/testing/fakeNative')).log);
vi.mock('../platform/core', async (orig) => ({ ...(await orig<object>()), ...(await import('../shell/testing/fakeNative')).core }));

import * as native from '../shell/testing/fakeNative';
import { resetStores } from '../shell/testing/mocks';
import { DamagedSettingsFile, dataFolderState, mergeStore, restoreStore, saveStore, serializeStores } from '../shell/stores/storeFile';
import { getSaveDataDir } from '../shell/common/paths';
import { betaStore, defaultBetaStore, globalStore } from '../shell/stores/stores';
// The application root loads the clipboard and the prompts, whose stores register themselves.
import { clipboardStore, defaultClipboardStore } from '../clipboard';
import { promptsStore } from '../prompts';
import { captureState } from '../agent';

const STORE_FILE = `${native.env.appData}/.store.json`;

beforeEach(() => {
  native.reset();
  resetStores();
  dataFolderState.notice = null;
});

describe('mergeStore', () => {
  it.each([
    ['a list replaces a list', { l: ['copy'] }, { l: [] }, { l: [] }],
    ['a list replaces a longer list whole', { l: [1, 2, 3] }, { l: [9] }, { l: [9] }],
    ['a text replaces a list', { l: ['a'] }, { l: 'x' }, { l: 'x' }],
    ['null overwrites an object', { o: { a: 1 } }, { o: null }, { o: null }],
    ['null overwrites a text', { s: 'he-IL' }, { s: null }, { s: null }],
    ['objects merge key by key', { o: { a: 1, b: 2 } }, { o: { b: 3, c: 4 } }, { o: { a: 1, b: 3, c: 4 } }],
    ['an object lands where the target held a text', { o: 'x' }, { o: { a: 1 } }, { o: { a: 1 } }],
    ['unknown keys are added', {}, { extra: { n: 1 } }, { extra: { n: 1 } }],
    ['a missing source merges nothing', { a: 1 }, undefined, { a: 1 }],
  ])('%s', (_, target, source, expected) => {
    mergeStore(target, source);
    expect(target).toEqual(expected);
  });

  it('keeps the objects of the target, so a change is one of a key', () => {
    const inner = { a: 1 };
    const target = { o: inner };
    mergeStore(target, { o: { a: 2 } });
    expect(target.o).toBe(inner);
  });

  it('copies lists instead of sharing them with the source', () => {
    const source = { l: [{ id: 1 }] };
    const target: Record<string, unknown> = { l: [] };
    mergeStore(target, source);
    source.l[0].id = 2;
    expect(target.l).toEqual([{ id: 1 }]);
  });
});

describe('the settings file text', () => {
  it('holds the four stores in order, two-space indented, non-ASCII as is, actions empty', () => {
    globalStore.appearance.language = 'he-IL';
    globalStore.env.appName = 'עברית';
    const text = serializeStores();
    const parsed = JSON.parse(text);
    expect(Object.keys(parsed)).toEqual(['globalStore', 'clipboardStore', 'betaStore', 'promptsStore']);
    expect(parsed.promptsStore.actions).toEqual({});
    expect(Object.keys(parsed.globalStore)).toEqual(['app', 'appearance', 'update', 'shortcut', 'analytics', 'env']);
    expect(text).toContain('\n  "globalStore": {\n    "app": {');
    expect(text).toContain('"appName": "עברית"');
    expect(text.endsWith('}')).toBe(true);
    // Absent keys are left out; the list is written as a list.
    expect(parsed.globalStore.shortcut).not.toHaveProperty('pastePlain');
    expect(parsed.clipboardStore.content.operationButtons).toEqual(['copy']);
  });
});

describe('the captured selection', () => {
  const capture = {
    contextCaptured: false,
    capturedContent: null,
    showNoSelectionDialog: true,
    captureInProgress: false,
  };

  it('held by the agent window is never written to the settings file', async () => {
    const memo = { type: 'text', value: 'privileged memo', search: 'privileged memo', count: 15, group: 'text' } as const;
    Object.assign(captureState, { contextCaptured: true, capturedContent: { ...memo, metadata: { sourceApp: '', windowTitle: '', timestamp: '' } } });
    await saveStore();
    expect(native.files.get(STORE_FILE)).not.toContain('privileged memo');
    expect(captureState.capturedContent?.value).toBe('privileged memo');
  });

  it('in a file of an earlier version is read without a warning and taken into no store', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    warn.mockClear();
    native.files.set(STORE_FILE, JSON.stringify({ clipboardStore: { agent: capture, audio: { copy: true } } }));
    await restoreStore();
    expect(warn).not.toHaveBeenCalled();
    expect(clipboardStore).not.toHaveProperty('agent');
    expect(clipboardStore.audio.copy).toBe(true);
    await saveStore();
    expect(JSON.parse(native.files.get(STORE_FILE)!).clipboardStore).not.toHaveProperty('agent');
  });

  it('of the wrong kind in such a file is named in the warning like any other member', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    warn.mockClear();
    native.files.set(STORE_FILE, JSON.stringify({ clipboardStore: { agent: { ...capture, contextCaptured: 'yes' }, audio: { copy: true } } }));
    await restoreStore();
    expect(warn).toHaveBeenCalledTimes(1);
    expect(String(warn.mock.calls[0][1])).toContain('clipboardStore.agent.contextCaptured = "yes"');
    expect(clipboardStore).not.toHaveProperty('agent');
    expect(clipboardStore.audio.copy).toBe(true);
  });
});

describe('restoreStore', () => {
  it('with no file keeps the defaults and fills the environment', async () => {
    native.env.os = 'windows';
    await restoreStore();
    expect(snapshot(clipboardStore)).toEqual(defaultClipboardStore());
    expect(globalStore.appearance.language).toBe('he-IL');
    expect(globalStore.env).toEqual({
      platform: 'windows',
      appName: 'Tervox AI Studio',
      appVersion: '0.1.0',
      saveDataDir: native.env.appData,
    });
    expect(native.made).toEqual([native.env.appData]);
    // The locale is not asked for while a language is set.
    expect(native.invoked.map((c) => c.cmd)).not.toContain('plugin:mor-locale|get_locale');
    expect(native.files.has(STORE_FILE)).toBe(false);
  });

  it('merges the members the file has and leaves the others at their defaults', async () => {
    native.files.set(STORE_FILE, JSON.stringify({ globalStore: { appearance: { language: 'en-US' } } }));
    await restoreStore();
    expect(globalStore.appearance).toEqual({ theme: 'auto', isDark: false, language: 'en-US' });
    expect(snapshot(clipboardStore)).toEqual(defaultClipboardStore());
    expect(snapshot(betaStore)).toEqual(defaultBetaStore());
  });

  it('replaces the operation buttons with the stored empty list', async () => {
    native.files.set(STORE_FILE, JSON.stringify({ clipboardStore: { content: { operationButtons: [] } } }));
    await restoreStore();
    expect(clipboardStore.content.operationButtons).toEqual([]);
  });

  it.each([
    ['he', 'he-IL'],
    ['fr-FR', 'en-US'],
    ['zh-CN', 'zh-CN'],
  ])('detects the language from the locale %s when the file holds null', async (locale, expected) => {
    native.env.locale = locale;
    native.files.set(STORE_FILE, JSON.stringify({ globalStore: { appearance: { language: null } } }));
    await restoreStore();
    expect(globalStore.appearance.language).toBe(expected);
  });

  it('overwrites the stored platform and name, keeps and creates a stored data folder', async () => {
    native.files.set(
      STORE_FILE,
      JSON.stringify({ globalStore: { env: { platform: 'macos', appName: 'old', saveDataDir: '/data/elsewhere' } } }),
    );
    await restoreStore();
    expect(globalStore.env.platform).toBe('linux');
    expect(globalStore.env.appName).toBe('Tervox AI Studio');
    expect(globalStore.env.saveDataDir).toBe('/data/elsewhere');
    expect(native.made).toEqual(['/data/elsewhere']);
  });

  it.each([
    ['text that is not JSON', '{"globalStore": {"appearance": {"language": "en-US"'],
    ['JSON that is no object', '[1, 2]'],
  ])('a damaged file (%s) changes no store, is kept aside, and the environment is still filled', async (_, text) => {
    native.env.label = 'preference';
    native.files.set(STORE_FILE, text);
    const failure = await restoreStore().then(() => null, (e) => e);
    expect(failure).toBeInstanceOf(DamagedSettingsFile);
    expect(globalStore.appearance.language).toBe('he-IL');
    expect(snapshot(clipboardStore)).toEqual(defaultClipboardStore());
    expect(native.files.get(`${STORE_FILE}.damaged`)).toBe(text);
    expect(globalStore.env.saveDataDir).toBe(native.env.appData);
  });
});

it('in the other windows a damaged file only means the defaults', async () => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  native.files.set(STORE_FILE, '{"globalStore": ');
  await expect(restoreStore()).resolves.toBeUndefined();
  expect(native.files.has(`${STORE_FILE}.damaged`)).toBe(false);
  expect(globalStore.appearance.language).toBe('he-IL');
  expect(globalStore.env.platform).toBe('linux');
});

describe('members of the wrong kind', () => {
  const defaults = () => ({ global: snapshot(globalStore), clipboard: snapshot(clipboardStore), beta: snapshot(betaStore) });

  // Each file holds one bad member; it is left out (its default stands), the
  // rest of the file still applies, and the stores stay writable.
  it.each([
    ['a text for the appearance slice', { globalStore: { appearance: 'dark', app: { silentStart: true } } }, 'globalStore.appearance'],
    ['a number for the shortcut slice', { globalStore: { shortcut: 7, app: { silentStart: true } } }, 'globalStore.shortcut'],
    ['a number for one shortcut', { globalStore: { shortcut: { clipboard: 7 }, app: { silentStart: true } } }, 'globalStore.shortcut.clipboard'],
    ['an object for the language', { globalStore: { appearance: { language: { he: 1 } }, app: { silentStart: true } } }, 'globalStore.appearance.language'],
    ['a text for quick paste', { globalStore: { shortcut: { quickPaste: 'on' }, app: { silentStart: true } } }, 'globalStore.shortcut.quickPaste'],
    ['a list for the env slice', { globalStore: { env: [1], app: { silentStart: true } } }, 'globalStore.env'],
    ['a text for the whole global store', { globalStore: 'x', clipboardStore: { audio: { copy: true } } }, 'globalStore'],
    ['a text for a boolean', { clipboardStore: { audio: { copy: 'yes' } }, globalStore: { app: { silentStart: true } } }, 'clipboardStore.audio.copy'],
    ['a number in the button list', { clipboardStore: { content: { operationButtons: ['copy', 7] } }, globalStore: { app: { silentStart: true } } }, 'clipboardStore.content.operationButtons[1]'],
    ['a text for a number', { clipboardStore: { history: { maxCount: '10' } }, globalStore: { app: { silentStart: true } } }, 'clipboardStore.history.maxCount'],
    ['null for a section flag', { betaStore: { visibleSections: null }, globalStore: { app: { silentStart: true } } }, 'betaStore.visibleSections'],
  ])('%s', async (_, file, path) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    warn.mockClear();
    const before = defaults();
    native.files.set(STORE_FILE, JSON.stringify(file));
    await restoreStore();
    expect(warn).toHaveBeenCalledTimes(1);
    expect(String(warn.mock.calls[0][1])).toContain(`${path} = `);
    expect(globalStore.appearance).toEqual(before.global.appearance);
    expect(globalStore.shortcut).toEqual(before.global.shortcut);
    expect(snapshot(betaStore)).toEqual(before.beta);
    if (path.startsWith('clipboardStore')) expect(snapshot(clipboardStore)).toEqual(before.clipboard);
    // What was good in the file still applies.
    if (path !== 'globalStore') expect(globalStore.app.silentStart).toBe(true);
    else expect(clipboardStore.audio.copy).toBe(true);
    globalStore.appearance.language = 'en-US';
    globalStore.shortcut.quickPaste.enable = false;
    expect(globalStore.appearance.language).toBe('en-US');
    expect(globalStore.env.saveDataDir).toBe(native.env.appData);
  });

  it('merges no stored value over a function of a store', () => {
    const store = { actions: { run: () => 1 }, n: 0 };
    mergeStore(store, { actions: { run: 'x' }, n: 2 });
    expect(store.actions.run()).toBe(1);
    expect(store.n).toBe(2);
  });

  it("takes the file's own empty actions without a warning, and merges nothing there", async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    warn.mockClear();
    native.files.set(STORE_FILE, serializeStores());
    await restoreStore();
    expect(warn).not.toHaveBeenCalled();
    // Anything else there is named, and nothing of it reaches the functions.
    for (const [actions, named] of [
      [{ addPrompt: 'x', later: 1 }, 'promptsStore.actions = {"addPrompt":"x","later":1}'],
      ['x', 'promptsStore.actions = "x"'],
    ] as const) {
      warn.mockClear();
      native.files.set(STORE_FILE, JSON.stringify({ promptsStore: { actions } }));
      await restoreStore();
      expect(String(warn.mock.calls[0]?.[1])).toContain(named);
      expect(typeof promptsStore.actions.addPrompt).toBe('function');
      expect(promptsStore.actions).not.toHaveProperty('later');
    }
  });

  it('keeps in the file what a newer version wrote, though no store takes it', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    warn.mockClear();
    native.files.set(STORE_FILE, JSON.stringify({ globalStore: { later: { n: 1 }, app: { silentStart: true } }, promptsStore: { pinned: ['p1'] }, laterStore: { on: true } }));
    await restoreStore();
    expect(warn).not.toHaveBeenCalled();
    expect(globalStore).not.toHaveProperty('later');
    expect(promptsStore).not.toHaveProperty('pinned');
    globalStore.app.silentStart = false;
    await saveStore();
    const saved = JSON.parse(native.files.get(STORE_FILE)!);
    expect(Object.keys(saved)).toEqual(['globalStore', 'clipboardStore', 'betaStore', 'promptsStore', 'laterStore']);
    expect(saved.globalStore.later).toEqual({ n: 1 });
    expect(saved.globalStore.app.silentStart).toBe(false);
    expect(saved.promptsStore.pinned).toEqual(['p1']);
    expect(saved.laterStore).toEqual({ on: true });
  });

  it('keeps keys that no store defines, as they are', async () => {
    native.files.set(STORE_FILE, JSON.stringify({ globalStore: { app: { later: { n: 1 } } } }));
    await restoreStore();
    expect((globalStore.app as Record<string, unknown>).later).toEqual({ n: 1 });
  });
});

describe('the data folder', () => {
  it.each([
    ['a number', 42, '42'],
    ['an object', { dir: '/x' }, '{"dir":"/x"}'],
  ])('stored as %s: the default folder is made and in force, and the user is told', async (_, value, shown) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    native.files.set(STORE_FILE, JSON.stringify({ globalStore: { env: { saveDataDir: value } } }));
    await restoreStore();
    expect(globalStore.env.saveDataDir).toBe(native.env.appData);
    expect(native.made).toEqual([native.env.appData]);
    expect(dataFolderState.notice).toEqual({ wanted: shown, used: native.env.appData });
  });

  it('that cannot be made gives way to the default folder for this run only, and the user is told', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    native.fs.mkdir.mockImplementationOnce(async () => {
      throw 'cannot create /media/usb/tervox: No such device';
    });
    native.files.set(STORE_FILE, JSON.stringify({ globalStore: { env: { saveDataDir: '/media/usb/tervox' } } }));
    await restoreStore();
    expect(getSaveDataDir()).toBe(native.env.appData);
    expect(native.made).toEqual([native.env.appData]);
    expect(dataFolderState.notice).toEqual({ wanted: '/media/usb/tervox', used: native.env.appData });
    // The stored folder survives the saves of this run...
    expect(globalStore.env.saveDataDir).toBe('/media/usb/tervox');
    await saveStore();
    expect(JSON.parse(native.files.get(STORE_FILE)!).globalStore.env.saveDataDir).toBe('/media/usb/tervox');
    // ...and is in force again at the next start where it can be made.
    resetStores();
    dataFolderState.notice = null;
    await restoreStore();
    expect(getSaveDataDir()).toBe('/media/usb/tervox');
    expect(native.made).toContain('/media/usb/tervox');
    expect(dataFolderState.notice).toBeNull();
  });

  it('the default folder itself failing is a failure of the start-up step', async () => {
    native.fs.mkdir.mockImplementationOnce(async () => {
      throw 'disk gone';
    });
    await expect(restoreStore()).rejects.toBe('disk gone');
    expect(dataFolderState.notice).toBeNull();
  });
});

describe('saveStore', () => {
  it('writes what a later restore reads back', async () => {
    globalStore.appearance.language = 'en-US';
    clipboardStore.content.operationButtons = ['copy', 'star'];
    await saveStore();
    resetStores();
    await restoreStore();
    expect(globalStore.appearance.language).toBe('en-US');
    expect(clipboardStore.content.operationButtons).toEqual(['copy', 'star']);
  });

  it('runs one save after another, so the last change is what the file keeps', async () => {
    // The first write is slow: left unserialised it would land last.
    const order: string[] = [];
    native.fs.writeTextFile.mockImplementation(async (path: string, data: string) => {
      const lang = JSON.parse(data).globalStore.appearance.language;
      order.push(`start ${lang}`);
      if (lang === 'en-US') await new Promise((r) => setTimeout(r, 20));
      native.files.set(path, data);
      order.push(`end ${lang}`);
    });
    globalStore.appearance.language = 'en-US';
    const first = saveStore();
    globalStore.appearance.language = 'he-IL';
    const second = saveStore();
    await Promise.all([first, second]);
    expect(order).toEqual(['start en-US', 'end en-US', 'start he-IL', 'end he-IL']);
    expect(JSON.parse(native.files.get(STORE_FILE)!).globalStore.appearance.language).toBe('he-IL');
  });

  it('passes a failed write on, and the next save still runs', async () => {
    native.fs.writeTextFile.mockImplementationOnce(async () => {
      throw 'cannot write: disk full';
    });
    await expect(saveStore()).rejects.toBe('cannot write: disk full');
    await saveStore();
    expect(native.files.has(STORE_FILE)).toBe(true);
  });
});

describe('fillEnv', () => {
  it('asks for language, name, version and data folder at once, and makes the folder once it is known', async () => {
    const asked: string[] = [];
    const answers: Array<() => void> = [];
    // Each answer waits until every question is out: a chain of calls would stall here.
    const held = <T,>(what: string, value: T) => async () => {
      asked.push(what);
      await new Promise<void>((r) => answers.push(r));
      return value;
    };
    const answerAll = () => {
      while (answers.length) answers.shift()!();
    };
    native.core.invoke.mockImplementationOnce(held('locale', 'he'));
    native.app.getName.mockImplementationOnce(held('name', 'Tervox AI Studio'));
    native.app.getVersion.mockImplementationOnce(held('version', '0.1.0'));
    native.path.appDataDir.mockImplementationOnce(held('data folder', native.env.appData));
    native.fs.mkdir.mockImplementationOnce(async () => void asked.push('mkdir'));
    globalStore.appearance.language = null;
    globalStore.env.saveDataDir = null;
    const { fillEnv } = await import('../shell/stores/storeFile');
    const filled = fillEnv();
    await vi.waitFor(() => expect(asked).toEqual(['locale', 'name', 'version', 'data folder']));
    answerAll();
    await filled;
    expect(asked.at(-1)).toBe('mkdir');
    expect(globalStore.appearance.language).toBe('he-IL');
    expect(globalStore.env).toMatchObject({ appName: 'Tervox AI Studio', appVersion: '0.1.0', saveDataDir: native.env.appData });
  });
});
