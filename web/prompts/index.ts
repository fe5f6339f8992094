// The prompts, for the rest of the front end: the store and its start-up, the
// gallery's start-up, and the prompts pages, loaded when first shown.
export { promptsStore, plainPromptsStore, followPromptsChanges } from './promptsStore';
export { exposePromptsForTests } from './testHooks';
export { initializeGalleryForStartup } from './gallerySource';
export const loadPrompts = async () => (await import('./Prompts')).Prompts;
