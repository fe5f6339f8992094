// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../platform/core', async (original) => ({ ...(await original<object>()), ...(await import('../shell/testing/serviceFakes')).core }));

import { listeners, storage } from '../shell/testing/serviceFakes';
import { q, useTourFixture } from '../shell/testing/tourFixture';
import { activeTour } from '../shell/tour/tours';
import { resetWelcomeTourForTests, startWelcomeTour } from './welcomeTour';

useTourFixture();
beforeEach(() => resetWelcomeTourForTests());

describe('the welcome tour', () => {
  beforeEach(() => vi.useFakeTimers());
  const hideOverlay = () => (listeners.get('auth-overlay-hidden') ?? []).forEach((h) => h({ event: 'auth-overlay-hidden', payload: { completed: true } }));

  it('starts 500 ms after the first hiding of the login screen, once', async () => {
    await startWelcomeTour();
    hideOverlay();
    vi.advanceTimersByTime(499);
    expect(q('.tervox-tour')).toBeNull();
    vi.advanceTimersByTime(1);
    expect(q('.tervox-tour-title')!.textContent).toBe('🎉 ברוכים הבאים');
    activeTour()!.exit('escape');
    hideOverlay();
    vi.advanceTimersByTime(1000);
    expect(q('.tervox-tour')).toBeNull();
  });

  it('arms nothing once completed', async () => {
    storage.setItem('tour_welcome_completed', 'true');
    await startWelcomeTour();
    expect(listeners.get('auth-overlay-hidden') ?? []).toHaveLength(0);
  });
});
