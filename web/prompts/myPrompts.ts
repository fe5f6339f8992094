// Which of the user's prompts My Prompts lists, and in what order.
import type { MyPromptsFilter, Prompt, SortBy } from './promptsStore';

type Order = (a: Prompt, b: Prompt) => number;

// Titles collate by the interface language: the web view's own default
// follows the session's locale, and a C or POSIX session sorts by code point
// ("Banana" before "apple"). Case still decides between otherwise equal titles.
function orderFor(sortBy: SortBy, language: string): Order | null {
  switch (sortBy) {
    case 'name-asc': {
      const collator = new Intl.Collator(language, { sensitivity: 'variant' });
      return (a, b) => collator.compare(a.title, b.title);
    }
    case 'name-desc': {
      const collator = new Intl.Collator(language, { sensitivity: 'variant' });
      return (a, b) => collator.compare(b.title, a.title);
    }
    case 'favorites':
      return (a, b) => Number(b.isFavorite) - Number(a.isFavorite);
    // Nothing records when a prompt was used: creation order stands.
    default:
      return null;
  }
}

/** The prompts that pass the filters, sorted stably (equal ones keep their stored order). */
export function visiblePrompts(
  prompts: readonly Prompt[],
  filter: Pick<MyPromptsFilter, 'showFavorites' | 'categoryFilter' | 'sortBy'>,
  language: string,
): Prompt[] {
  const kept = prompts.filter(
    (p) => (!filter.categoryFilter || p.categoryId === filter.categoryFilter) && (!filter.showFavorites || p.isFavorite),
  );
  const order = orderFor(filter.sortBy, language);
  return order ? kept.sort(order) : kept;
}

/** The filter change of each control of the filter panel. */
export const filterChanges = {
  allCategories: () => ({ showFavorites: false, categoryFilter: '' }),
  category: (id: string) => ({ showFavorites: false, categoryFilter: id }),
  favorites: (current: boolean) => ({ showFavorites: !current }),
  sort: (sortBy: SortBy) => ({ sortBy }),
};
