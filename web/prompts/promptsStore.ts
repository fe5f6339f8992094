// The user's own prompts and their categories, kept in every window and
// written to the settings file with the other stores after each change.
import { proxy } from 'valtio';
import { message } from 'antd';
import { currentWindowLabel, listen } from '../platform/core';
import { APP_EVENTS, WINDOW_LABELS } from '../shell/common/constants';
import { logger } from '../shell/common/logger';
import { t } from '../shell/language/i18n';
import { mergeStore, registerStore, storeModule } from '../shell/stores/storeFile';

export interface Prompt {
  id: string;
  title: string;
  content: string;
  categoryId?: string;
  isFavorite: boolean;
  updatedAt?: number;
  [field: string]: unknown;
}

export interface PromptCategory {
  id: string;
  name: string;
  color: string;
  promptCount: number;
}

export type SortBy = 'name-asc' | 'name-desc' | 'recent' | 'favorites';

export interface MyPromptsFilter {
  searchQuery: string;
  showFavorites: boolean;
  categoryFilter: string;
  sortBy: SortBy;
}

export interface NewPrompt {
  title: string;
  content: string;
  categoryId?: string;
}

export interface PromptChanges {
  title?: string;
  content?: string;
  categoryId?: string;
  isFavorite?: boolean;
  updatedAt?: number;
}

export interface CategoryFields {
  name: string;
  color: string;
}

export interface PromptsActions {
  toggleFavorite(id: string): void;
  addPrompt(fields: NewPrompt): void;
  editPrompt(id: string, changes: PromptChanges): void;
  deletePrompt(id: string): void;
  addCategory(fields: CategoryFields): void;
  editCategory(id: string, changes: Partial<CategoryFields>): void;
  deleteCategory(id: string): void;
  updateMyPromptsFilter(changes: Partial<MyPromptsFilter>): void;
}

export interface PromptsStore {
  prompts: Prompt[];
  categories: PromptCategory[];
  galleryPrompts: Array<{ id: string; title: string; content: string; authorName: string }>;
  filters: {
    myPrompts: MyPromptsFilter;
    gallery: { searchQuery: string; categoryFilter: string };
    categories: { searchQuery: string };
  };
  actions: PromptsActions;
}

/** The author of the built-in gallery, and of gallery entries that name none. */
export const DEFAULT_AUTHOR = 'Tervox Studio';

export function initialPromptsData(): Omit<PromptsStore, 'actions'> {
  return {
    prompts: [
      {
        id: '1',
        title: 'Legal Case Summary',
        content:
          "Please summarize the following legal case, highlighting the key facts, legal issues, arguments presented by each party, and the court's reasoning and decision.",
        categoryId: '1',
        isFavorite: true,
      },
    ],
    categories: [{ id: '1', name: 'Legal Research', color: '#1890ff', promptCount: 1 }],
    galleryPrompts: [
      {
        id: 'g1',
        title: 'Legal Precedent Finder',
        content:
          'Find relevant legal precedents and case law related to the following legal issue: {ISSUE}. Please include citations and brief summaries of how each case relates to the issue.',
        authorName: DEFAULT_AUTHOR,
      },
    ],
    filters: {
      myPrompts: { searchQuery: '', showFavorites: false, categoryFilter: '', sortBy: 'name-asc' },
      gallery: { searchQuery: '', categoryFilter: 'all' },
      categories: { searchQuery: '' },
    },
  };
}

// Ids are creation times, but two adds in one millisecond (or a clock set
// back) must still get distinct ids: never reuse one this window handed out
// or one the list already holds.
let lastId = 0;
function newId(taken: ReadonlyArray<{ id: string }>): string {
  let n = Math.max(Date.now(), lastId + 1);
  const used = new Set(taken.map((x) => x.id));
  while (used.has(String(n))) n += 1;
  lastId = n;
  return String(n);
}

type Toast = { success(config: { content: string; key: string }): unknown };
let toaster: Toast = message;
/** The page's message channel, so store toasts take the page's theme. */
export function setStoreToaster(api: Toast | null): void {
  toaster = api ?? message;
}

function toast(key: string, textKey: string): void {
  void toaster.success({ content: t(textKey), key });
}

function save(failure: string): void {
  // Looked up at each save, so a test or another module can swap it.
  queueMicrotask(() => {
    storeModule.saveStore().catch((e: unknown) => logger.error(failure, e));
  });
}

const findCategory = (id: string | undefined) =>
  id ? promptsStore.categories.find((c) => c.id === id) : undefined;

function uncount(id: string | undefined): void {
  const category = findCategory(id);
  if (category && category.promptCount > 0) category.promptCount -= 1;
}

function count(id: string | undefined): void {
  const category = findCategory(id);
  if (category) category.promptCount += 1;
}

const actions: PromptsActions = {
  toggleFavorite(id) {
    const prompt = promptsStore.prompts.find((p) => p.id === id);
    if (!prompt) return;
    const previousStatus = prompt.isFavorite;
    logger.debug('Toggling favorite status for prompt', { id, title: prompt.title, currentFavoriteStatus: previousStatus });
    prompt.isFavorite = !previousStatus;
    logger.debug('Favorite status changed', { id, title: prompt.title, previousStatus, newStatus: prompt.isFavorite });
    save('Failed to save store after toggling favorite status');
  },

  addPrompt({ title, content, categoryId }) {
    logger.debug('Adding new prompt', { title, categoryId });
    const prompt: Prompt = { id: newId(promptsStore.prompts), title, content, isFavorite: false };
    if (categoryId) prompt.categoryId = categoryId;
    promptsStore.prompts.push(prompt);
    count(categoryId);
    toast('prompt-create-success', 'workspace.prompts.myprompts.create_success');
    logger.debug('Prompt added successfully', { id: prompt.id, title });
    save('Failed to save store after adding prompt');
  },

  editPrompt(id, changes) {
    const prompt = promptsStore.prompts.find((p) => p.id === id);
    if (!prompt) return;
    const before = prompt.categoryId;
    for (const [key, value] of Object.entries(changes)) {
      if (value === undefined) continue;
      if (key === 'categoryId' && value === '') delete prompt.categoryId;
      else (prompt as Record<string, unknown>)[key] = value;
    }
    const after = prompt.categoryId;
    if ((before || undefined) !== (after || undefined)) {
      uncount(before);
      count(after);
    }
    toast('prompt-edit-success', 'workspace.prompts.myprompts.edit_success');
    save('Failed to save store after editing prompt');
  },

  deletePrompt(id) {
    const at = promptsStore.prompts.findIndex((p) => p.id === id);
    if (at < 0) return;
    uncount(promptsStore.prompts[at].categoryId);
    promptsStore.prompts.splice(at, 1);
    save('Failed to save store after deleting prompt');
  },

  addCategory({ name, color }) {
    promptsStore.categories.push({ id: newId(promptsStore.categories), name, color, promptCount: 0 });
    save('Failed to save store after adding category');
  },

  editCategory(id, changes) {
    const category = findCategory(id);
    if (!category) return;
    if (changes.name !== undefined) category.name = changes.name;
    if (changes.color !== undefined) category.color = changes.color;
    save('Failed to save store after editing category');
  },

  deleteCategory(id) {
    const at = promptsStore.categories.findIndex((c) => c.id === id);
    if (at < 0) return;
    // A category goes only when no prompt is counted in it.
    if (promptsStore.categories[at].promptCount > 0) return;
    promptsStore.categories.splice(at, 1);
    save('Failed to save store after deleting category');
  },

  updateMyPromptsFilter(changes) {
    Object.assign(promptsStore.filters.myPrompts, changes);
    save('Failed to save store after updating my prompts filter');
  },
};

export const promptsStore = proxy<PromptsStore>({ ...initialPromptsData(), actions });
registerStore('promptsStore', promptsStore, initialPromptsData);

/** The store as plain JSON data, as it travels between windows and into the file. */
export function plainPromptsStore(): Record<string, unknown> {
  return JSON.parse(JSON.stringify(promptsStore)) as Record<string, unknown>;
}

/** For tests: the initial contents again. */
export function resetPromptsStore(): void {
  Object.assign(promptsStore, initialPromptsData());
  promptsStore.actions = actions;
  lastId = 0;
}

/**
 * Takes the studio's broadcast prompts into this window, so a save from here
 * writes the studio's latest prompts rather than the ones this window
 * started with. The studio itself sends the event and needs nothing.
 */
export function applyPromptsChange(payload: unknown, label = currentWindowLabel()): void {
  if (label === WINDOW_LABELS.PREFERENCE) return;
  const incoming = (payload as { promptsStore?: unknown } | null)?.promptsStore;
  if (incoming === null || typeof incoming !== 'object') return;
  const { actions: _ops, ...data } = incoming as Record<string, unknown>;
  mergeStore(promptsStore, data);
}

let following: Promise<unknown> | null = null;
/** Starts following the studio's prompt changes; once per page. */
export function followPromptsChanges(): Promise<unknown> {
  following ??= listen(APP_EVENTS.STORE_CHANGED, (m) => applyPromptsChange(m.payload));
  return following;
}
