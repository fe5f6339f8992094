// A window's route code, fetched while the page's start-up runs.
import type { ComponentType } from 'react';

export type RouteCode = Record<string, () => Promise<ComponentType>>;

/** The route a window's address shows: the hash's path, "/" when it has none. */
export function routeOf(hash: string): string {
  const path = hash.replace(/^#/, '').split(/[?#]/)[0];
  return path || '/';
}

/**
 * Starts fetching the code of the route `hash` shows while the page's
 * start-up runs, instead of once it is done; the route's own loader then
 * finds it loaded. A failure is left to that loader, which shows it.
 */
export function prefetchRoute(hash: string, code: RouteCode): void {
  code[routeOf(hash)]?.().catch(() => {});
}
