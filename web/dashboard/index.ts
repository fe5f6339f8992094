// The dashboard, for the rest of the front end: the home page, the tours the
// other pages start, and the pages loaded when first shown.
export { Home } from './Home';
export { startWelcomeTour, startMyPromptsTour, startGalleryPromptsTour, startPromptToolsTour } from './tours';
export const loadSupport = async () => (await import('./Support')).Support;
export const loadMemory = async () => (await import('./Memory')).Memory;
