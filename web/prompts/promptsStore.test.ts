import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../platform/fs', async () => (await import('../shell/testing/fakeNative')).fs);
vi.mock('../platform/app', async () => (await import('../shell/testing/fakeNative')).app);
vi.mock('../platform/path', async () => (await import('../shell/testing/fakeNative')).path);
vi.mock('../platform/log', async () => (await import('../shell/testing/fakeNative')).log);
vi.mock('../platform/core', async (orig) => ({ ...(await orig<object>()), ...(await import('../shell/testing/fakeNative')).core }));

import * as native from '../shell/testing/fakeNative';
import { resetStores } from '../shell/testing/mocks';
import { restoreStore, saveStore, storeModule } from '../shell/stores/storeFile';
import { applyPromptsChange, promptsStore, resetPromptsStore, setStoreToaster, type Prompt } from './promptsStore';

const STORE_FILE = `${native.env.appData}/.store.json`;
const toasts: Array<{ content: string; key: string }> = [];
const flush = () => new Promise((r) => setTimeout(r, 0));
const { actions } = promptsStore;

function setCategories(...ids: string[]) {
  promptsStore.categories = ids.map((id) => ({ id, name: id, color: '#3b82f6', promptCount: 0 }));
}
const countOf = (id: string) => promptsStore.categories.find((c) => c.id === id)?.promptCount;

beforeEach(() => {
  native.reset();
  resetStores();
  resetPromptsStore();
  toasts.length = 0;
  setStoreToaster({ success: (t) => toasts.push(t) });
  vi.restoreAllMocks();
});

describe('category counts', () => {
  it.each([
    ['A to B', 'A', 'B', { A: 0, B: 1 }],
    ['A to no category', 'A', '', { A: 0, B: 0 }],
    ['no category to B', '', 'B', { A: 0, B: 1 }],
    ['A kept as A', 'A', 'A', { A: 1, B: 0 }],
    ['A to a category that does not exist', 'A', 'gone', { A: 0, B: 0 }],
  ])('an edit from %s', (_, from, to, expected) => {
    setCategories('A', 'B');
    actions.addPrompt({ title: 't', content: 'c', categoryId: from });
    const id = promptsStore.prompts.at(-1)!.id;
    actions.editPrompt(id, { title: 't', content: 'c', categoryId: to });
    expect({ A: countOf('A'), B: countOf('B') }).toEqual(expected);
    expect(promptsStore.prompts.at(-1)!.categoryId).toBe(to || undefined);
  });

  it('counts an added prompt in its category, and one without a category nowhere', () => {
    setCategories('A');
    actions.addPrompt({ title: 'x', content: 'y', categoryId: 'A' });
    actions.addPrompt({ title: 'x', content: 'y', categoryId: '' });
    actions.addPrompt({ title: 'x', content: 'y', categoryId: 'unknown' });
    expect(countOf('A')).toBe(1);
    expect(promptsStore.prompts.at(-1)!.categoryId).toBe('unknown');
    expect(promptsStore.prompts.at(-2)).not.toHaveProperty('categoryId');
  });

  it('never drops below zero when a prompt leaves a category counted at zero', () => {
    setCategories('A');
    promptsStore.prompts.push({ id: 'p', title: 't', content: 'c', categoryId: 'A', isFavorite: false });
    actions.deletePrompt('p');
    expect(countOf('A')).toBe(0);
    promptsStore.prompts.push({ id: 'q', title: 't', content: 'c', categoryId: 'A', isFavorite: false });
    actions.editPrompt('q', { categoryId: '' });
    expect(countOf('A')).toBe(0);
  });

  it('refuses to delete a category while it counts prompts, and deletes it once they are gone', () => {
    setCategories('A');
    actions.addPrompt({ title: '1', content: 'c', categoryId: 'A' });
    actions.addPrompt({ title: '2', content: 'c', categoryId: 'A' });
    actions.deleteCategory('A');
    expect(countOf('A')).toBe(2);
    for (const p of [...promptsStore.prompts].filter((p) => p.categoryId === 'A')) actions.deletePrompt(p.id);
    actions.deleteCategory('A');
    expect(promptsStore.categories).toEqual([]);
  });
});

describe('the operations', () => {
  it('makes a new prompt no favourite, appends it and raises one toast', () => {
    actions.addPrompt({ title: 'New', content: 'Body', categoryId: '', isFavorite: true } as never);
    const added = promptsStore.prompts.at(-1)!;
    expect(added).toMatchObject({ title: 'New', content: 'Body', isFavorite: false });
    expect(added.id).toMatch(/^\d{13,}$/);
    expect(toasts.map((t) => t.key)).toEqual(['prompt-create-success']);
  });

  it('gives two prompts and two categories added in one millisecond distinct ids', () => {
    vi.spyOn(Date, 'now').mockReturnValue(1_700_000_000_000);
    actions.addPrompt({ title: 'a', content: 'a' });
    actions.addPrompt({ title: 'b', content: 'b' });
    actions.addCategory({ name: 'x', color: '#ef4444' });
    actions.addCategory({ name: 'y', color: '#ef4444' });
    for (const list of [promptsStore.prompts, promptsStore.categories]) {
      const ids = list.map((x) => x.id);
      expect(new Set(ids).size).toBe(ids.length);
    }
  });

  it('does nothing and saves nothing for an id that matches nothing', async () => {
    const save = vi.spyOn(storeModule, 'saveStore');
    const before = JSON.stringify(promptsStore);
    for (const op of [actions.toggleFavorite, actions.deletePrompt, actions.deleteCategory]) op('missing');
    actions.editPrompt('missing', { title: 'x' });
    actions.editCategory('missing', { name: 'x' });
    await flush();
    expect(JSON.stringify(promptsStore)).toBe(before);
    expect(save).not.toHaveBeenCalled();
    expect(toasts).toEqual([]);
  });

  it('keeps id, count and place when a category is edited', () => {
    setCategories('A', 'B');
    promptsStore.categories[0].promptCount = 3;
    actions.editCategory('A', { name: 'Renamed', color: '#22c55e' });
    expect(promptsStore.categories[0]).toEqual({ id: 'A', name: 'Renamed', color: '#22c55e', promptCount: 3 });
  });

  it('flips only the favourite mark, leaving updatedAt alone', () => {
    actions.toggleFavorite('1');
    expect(promptsStore.prompts[0]).toMatchObject({ id: '1', isFavorite: false });
    expect(promptsStore.prompts[0]).not.toHaveProperty('updatedAt');
  });

  it('saves once per change and logs a failed save without undoing the change', async () => {
    const save = vi.spyOn(storeModule, 'saveStore').mockRejectedValue('disk full');
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    actions.updateMyPromptsFilter({ sortBy: 'favorites' });
    await flush();
    expect(save).toHaveBeenCalledTimes(1);
    expect(error).toHaveBeenCalledWith('[ERROR] Failed to save store after updating my prompts filter', 'disk full');
    expect(promptsStore.filters.myPrompts).toMatchObject({ sortBy: 'favorites', showFavorites: false, categoryFilter: '' });
  });
});

describe('the settings file', () => {
  it('writes the members in their order, actions as {} and no categoryId for a prompt without one', async () => {
    actions.addPrompt({ title: 'Loose', content: 'c' });
    await flush();
    await flush();
    const file = JSON.parse(native.files.get(STORE_FILE)!).promptsStore;
    expect(Object.keys(file)).toEqual(['prompts', 'categories', 'galleryPrompts', 'filters', 'actions']);
    expect(file.actions).toEqual({});
    expect(file.prompts.at(-1)).not.toHaveProperty('categoryId');
  });

  it.each([
    ['a stored empty list stays empty', { prompts: [], categories: [] }, [], []],
    ['a file with only filters keeps the sample prompt', { filters: { myPrompts: { sortBy: 'name-desc' } } }, ['1'], ['1']],
  ])('%s', async (_, stored, promptIds, categoryIds) => {
    native.files.set(STORE_FILE, JSON.stringify({ globalStore: {}, clipboardStore: {}, promptsStore: stored }));
    await restoreStore();
    expect(promptsStore.prompts.map((p: Prompt) => p.id)).toEqual(promptIds);
    expect(promptsStore.categories.map((c) => c.id)).toEqual(categoryIds);
    expect(typeof promptsStore.actions.addPrompt).toBe('function');
  });

  it('drops a prompt of the wrong shape and keeps the good ones', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const good = { id: '2', title: 'Kept', content: 'c', isFavorite: false };
    native.files.set(STORE_FILE, JSON.stringify({ promptsStore: { prompts: [{ id: '1', title: { x: 1 }, content: 'c', isFavorite: false }, good, 'text'] } }));
    await restoreStore();
    expect(promptsStore.prompts).toEqual([good]);
  });

  // A store's own members are all the file may set: anything else, its
  // functions above all, is left out with the same one warning.
  it.each([
    ['a number for the prompts\' functions', { actions: 5 }, 'promptsStore.actions = 5'],
    ['a list for the prompts\' functions', { actions: ['addPrompt'] }, 'promptsStore.actions = ["addPrompt"]'],
    ['a text for one function', { actions: { addPrompt: 'x' } }, 'promptsStore.actions = {"addPrompt":"x"}'],
  ])('%s changes no function of the store', async (_, tree, named) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    warn.mockClear();
    native.files.set(STORE_FILE, JSON.stringify({ promptsStore: { ...tree, categories: [] } }));
    await restoreStore();
    expect(warn).toHaveBeenCalledTimes(1);
    expect(String(warn.mock.calls[0][1])).toContain(named);
    expect(Object.keys(promptsStore)).not.toContain('addPrompt');
    expect(promptsStore.categories).toEqual([]);
    for (const op of Object.values(promptsStore.actions)) expect(typeof op).toBe('function');
  });

  it('keeps a member the store never had in the file only, without a warning and apart from its functions', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    warn.mockClear();
    native.files.set(STORE_FILE, JSON.stringify({ promptsStore: { addPrompt: 'x', actions: {}, categories: [] } }));
    await restoreStore();
    expect(warn).not.toHaveBeenCalled();
    expect(Object.keys(promptsStore)).not.toContain('addPrompt');
    for (const op of Object.values(promptsStore.actions)) expect(typeof op).toBe('function');
    await saveStore();
    expect(JSON.parse(native.files.get(STORE_FILE)!).promptsStore).toMatchObject({ addPrompt: 'x', actions: {} });
  });

  it('takes the studio broadcast into another window, so that window saves the studio edit', async () => {
    const studioCopy = { ...JSON.parse(JSON.stringify(promptsStore)), prompts: [{ id: '1', title: 'Edited', content: 'c', isFavorite: true }] };
    applyPromptsChange({ globalStore: {}, promptsStore: studioCopy }, 'main');
    await saveStore();
    expect(JSON.parse(native.files.get(STORE_FILE)!).promptsStore.prompts[0].title).toBe('Edited');
    expect(typeof promptsStore.actions.toggleFavorite).toBe('function');
  });

  it('ignores the broadcast in the studio, which sent it', () => {
    applyPromptsChange({ promptsStore: { prompts: [] } }, 'preference');
    expect(promptsStore.prompts).toHaveLength(1);
  });
});
