import { describe, expect, it, vi } from 'vitest';
import { prefetchRoute, routeOf } from './prefetch';

describe('the route a window address shows', () => {
  it.each([
    ['#/preference', '/preference'],
    ['#/agent?tab=1', '/agent'],
    ['#/', '/'],
    ['', '/'],
    ['#', '/'],
  ])('%s', (hash, route) => {
    expect(routeOf(hash)).toBe(route);
  });
});

describe('fetching a route code at start', () => {
  const table = () => {
    const Page = () => null;
    return { '/': vi.fn(async () => Page), '/preference': vi.fn(async () => Page) };
  };

  it("starts only the shown route's loader", () => {
    const code = table();
    prefetchRoute('#/preference', code);
    expect(code['/preference']).toHaveBeenCalledTimes(1);
    expect(code['/']).not.toHaveBeenCalled();
  });

  it('does nothing for a route without code', () => {
    const code = table();
    prefetchRoute('#/nowhere', code);
    expect(code['/']).not.toHaveBeenCalled();
    expect(code['/preference']).not.toHaveBeenCalled();
  });

  // The runner fails the file on an unhandled rejection.
  it('leaves a failed fetch to the route, without an unhandled rejection', async () => {
    prefetchRoute('#/', { '/': () => Promise.reject(new Error('chunk missing')) });
    await new Promise((r) => setTimeout(r, 10));
  });
});
