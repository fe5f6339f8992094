// Stand-in for the prompts side until it is built: its store with the
// defaults the settings file holds, and a gallery that is ready at once.
import { proxy } from 'valtio';

export const promptsStore = proxy({
  prompts: [
    { id: 'prompt-1', title: 'Summarise a contract', content: 'Summarise the key obligations of this contract.', categoryId: 'category-1', favorite: false },
  ] as Array<Record<string, unknown>>,
  categories: [{ id: 'category-1', name: 'Contracts' }] as Array<Record<string, unknown>>,
  galleryPrompts: [
    { id: 'gallery-1', title: 'Summarise a contract', content: 'Summarise the key obligations of this contract.', authorName: 'Tervox' },
  ] as Array<Record<string, unknown>>,
  filters: {
    myPrompts: { search: '', showFavorites: false, categoryFilter: '', sortBy: 'name-asc' },
    gallery: { search: '', showFavorites: false, categoryFilter: 'all', sortBy: 'name-asc' },
    categories: { search: '' },
  } as Record<string, unknown>,
  // Its operations; written to the file as an empty object.
  actions: {} as Record<string, unknown>,
});

export async function initializeGalleryPrompts(): Promise<void> {}
