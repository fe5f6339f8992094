// What the tour tests share: a fresh page, storage and listeners before each
// test, and no tour, fake clock or spy left after it.
import { afterEach, beforeAll, beforeEach, vi } from 'vitest';
import { initTranslations } from '../language/i18n';
import { resetToursForTests } from '../tour/tours';
import { listeners, storage } from './serviceFakes';

export const q = (sel: string) => document.querySelector<HTMLElement>(sel);

export function useTourFixture(page = ''): void {
  beforeAll(() => {
    initTranslations();
  });
  beforeEach(() => {
    document.body.innerHTML = page;
    storage.clear();
    listeners.clear();
    vi.spyOn(console, 'log').mockImplementation(() => {});
    resetToursForTests();
  });
  afterEach(() => {
    resetToursForTests();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });
}
