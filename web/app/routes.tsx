import { createHashRouter, type RouteObject } from 'react-router-dom';
import { loadPanel } from '../clipboard';
import { loadPreferenceLayout } from '../studio';
import { followAgentResults, loadAgentWindow } from '../agent';
import { RouteFault } from './RouteFault';

// Each window shows one route, so each route's code is its own file and a
// window loads only what it shows. Only the studio, whose results view shows
// answers, hears them: an answer of megabytes reaches no other page.
export const routes: RouteObject[] = [
  { path: '/', lazy: async () => ({ Component: await loadPanel() }) },
  {
    path: '/preference',
    lazy: async () => {
      void followAgentResults();
      const Component = await loadPreferenceLayout();
      performance.mark('route loaded');
      return { Component };
    },
  },
  { path: '/agent', lazy: async () => ({ Component: await loadAgentWindow() }) },
].map((route) => ({ ...route, ErrorBoundary: RouteFault }));

export const createRouter = () => createHashRouter(routes);
export type AppRouter = ReturnType<typeof createRouter>;
