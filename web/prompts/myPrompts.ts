// Which of the user's prompts My Prompts lists, and in what order.
import type { MyPromptsFilter, Prompt, SortBy } from './promptsStore';

// The web view's default locale with default options, as the list is sorted.
const collator = new Intl.Collator();

const ORDER: Record<SortBy, ((a: Prompt, b: Prompt) => number) | null> = {
  'name-asc': (a, b) => collator.compare(a.title, b.title),
  'name-desc': (a, b) => collator.compare(b.title, a.title),
  favorites: (a, b) => Number(b.isFavorite) - Number(a.isFavorite),
  // Nothing records when a prompt was used: creation order stands.
  recent: null,
};

/** The prompts that pass the filters, sorted stably (equal ones keep their stored order). */
export function visiblePrompts(prompts: readonly Prompt[], filter: Pick<MyPromptsFilter, 'showFavorites' | 'categoryFilter' | 'sortBy'>): Prompt[] {
  const kept = prompts.filter(
    (p) => (!filter.categoryFilter || p.categoryId === filter.categoryFilter) && (!filter.showFavorites || p.isFavorite),
  );
  const order = ORDER[filter.sortBy];
  return order ? kept.sort(order) : kept;
}

/** The filter change of each control of the filter panel. */
export const filterChanges = {
  allCategories: () => ({ showFavorites: false, categoryFilter: '' }),
  category: (id: string) => ({ showFavorites: false, categoryFilter: id }),
  favorites: (current: boolean) => ({ showFavorites: !current }),
  sort: (sortBy: SortBy) => ({ sortBy }),
};
