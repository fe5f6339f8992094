import { createHashRouter, type RouteObject } from 'react-router-dom';

// Each window shows one route, so each route's code is its own file and a
// window loads only what it shows.
export const routes: RouteObject[] = [
  { path: '/', lazy: async () => ({ Component: (await import('../clipboard/PanelPlaceholder')).Panel }) },
  { path: '/preference', lazy: async () => ({ Component: (await import('../studio/PreferenceLayout')).PreferenceLayout }) },
  { path: '/agent', lazy: async () => ({ Component: (await import('../agent/Agent')).Agent }) },
];

export const createRouter = () => createHashRouter(routes);
export type AppRouter = ReturnType<typeof createRouter>;
