// The dashboard, for the rest of the front end: the home page, its welcome
// tour, and the pages loaded when first shown.
export { Home } from './Home';
export { startWelcomeTour } from './welcomeTour';
export const loadSupport = async () => (await import('./Support')).Support;
export const loadMemory = async () => (await import('./Memory')).Memory;
