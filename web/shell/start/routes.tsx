import { createHashRouter, type RouteObject } from 'react-router-dom';
import { Panel } from '../../clipboard/PanelPlaceholder';
import { PreferenceLayout } from '../../studio/PreferenceLayout';
import { Agent } from '../stubs/pages';

export const routes: RouteObject[] = [
  { path: '/', element: <Panel /> },
  { path: '/preference', element: <PreferenceLayout /> },
  { path: '/agent', element: <Agent /> },
];

export const createRouter = () => createHashRouter(routes);
export type AppRouter = ReturnType<typeof createRouter>;
