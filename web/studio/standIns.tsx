// Where the studio takes its dashboard, Local Memory and support pages and
// the guided tours' starters from.
export { Home } from '../dashboard/Home';
export { Memory } from '../dashboard/Memory';
export { Support } from '../dashboard/Support';

export { startWelcomeTour, startMyPromptsTour, startGalleryPromptsTour, startPromptToolsTour } from '../dashboard/tours';
