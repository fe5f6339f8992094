// Which of the user's prompts My Prompts lists, and in what order.
import type { MyPromptsFilter, Prompt, SortBy } from './promptsStore';

type Order = (a: Prompt, b: Prompt) => number;

/**
 * The locale titles collate by: the web view's default, which follows the
 * session's locale. A C or POSIX session collates by code point ("Banana"
 * before "apple"), so there the interface language stands in.
 */
export function collationLocale(defaultLocale: string, language: string): string {
  const posix = /^(c|posix|und|root)$/i.test(defaultLocale) || /[-_]posix(?=$|[-_])/i.test(defaultLocale);
  return posix ? language : defaultLocale;
}

const webViewLocale = () => new Intl.Collator().resolvedOptions().locale;

// Default options: case decides only between otherwise equal titles.
function orderFor(sortBy: SortBy, locale: string): Order | null {
  switch (sortBy) {
    case 'name-asc': {
      const collator = new Intl.Collator(locale);
      return (a, b) => collator.compare(a.title, b.title);
    }
    case 'name-desc': {
      const collator = new Intl.Collator(locale);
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
  defaultLocale = webViewLocale(),
): Prompt[] {
  const kept = prompts.filter(
    (p) => (!filter.categoryFilter || p.categoryId === filter.categoryFilter) && (!filter.showFavorites || p.isFavorite),
  );
  const order = orderFor(filter.sortBy, collationLocale(defaultLocale, language));
  return order ? kept.sort(order) : kept;
}

/** The filter change of each control of the filter panel. */
export const filterChanges = {
  allCategories: () => ({ showFavorites: false, categoryFilter: '' }),
  category: (id: string) => ({ showFavorites: false, categoryFilter: id }),
  favorites: (current: boolean) => ({ showFavorites: !current }),
  sort: (sortBy: SortBy) => ({ sortBy }),
};
