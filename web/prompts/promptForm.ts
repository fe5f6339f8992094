// The editor dialog's rules and its example titles.
export const TITLE_MAX = 100;
export const CONTENT_MAX = 10_000;
export const EXAMPLE_COUNT = 5;

/** Characters as a reader counts them: one outside the Basic Multilingual Plane counts once. */
export const codePointLength = (text: string): number => [...text].length;

export const titleTooLong = (title: string | undefined): boolean => codePointLength(title ?? '') > TITLE_MAX;

/** The number of the next example after `n`: 1 to 5, then 1 again. */
export const nextExample = (n: number): number => (n % EXAMPLE_COUNT) + 1;

export const exampleKey = (n: number): string => `promptModal.examples.title_example_${n}`;

/** What the submit button needs: both texts present and no field in error. */
export function canSubmit(values: { title?: string; content?: string }, hasErrors: boolean): boolean {
  return !hasErrors && !!values.title && !!values.content && !titleTooLong(values.title);
}

/** The typed values to fill in again; a category deleted meanwhile is no longer chosen. */
export function draftAfterManager<T extends { categoryId?: string | null }>(draft: T, categories: readonly { id: string }[]): T {
  const id = draft.categoryId;
  const gone = !!id && !categories.some((c) => c.id === id);
  return gone ? { ...draft, categoryId: undefined } : draft;
}
