// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../platform/core', async (original) => ({ ...(await original<object>()), ...(await import('../shell/testing/serviceFakes')).core }));

import { storage } from '../shell/testing/serviceFakes';
import { q, useTourFixture } from '../shell/testing/tourFixture';
import { i18n } from '../shell/language/i18n';
import { resetToursForTests } from '../shell/tour/tours';
import { galleryPromptsTourSteps, startGalleryPromptsTour, startMyPromptsTour } from './tours';

useTourFixture();

describe('the page tours', () => {
  beforeEach(() => vi.useFakeTimers());

  it('show Hebrew texts without changing the interface language', async () => {
    await i18n.changeLanguage('en-US');
    const cancel = startGalleryPromptsTour();
    expect(i18n.language).toBe('en-US');
    vi.advanceTimersByTime(500);
    expect(q('.tervox-tour-text')!.textContent).toContain('גלריית פרומפטים');
    expect(i18n.language).toBe('en-US');
    cancel();
    expect(galleryPromptsTourSteps()[1].intro).toContain('כרטיסי פרומפט');
  });

  it('start after their delay unless completed or cancelled', () => {
    startMyPromptsTour();
    vi.advanceTimersByTime(499);
    expect(q('.tervox-tour')).toBeNull();
    vi.advanceTimersByTime(1);
    expect(q('.tervox-tour')).not.toBeNull();
    resetToursForTests();

    // The page went away before the delay ran out.
    startMyPromptsTour()();
    vi.advanceTimersByTime(1000);
    expect(q('.tervox-tour')).toBeNull();

    // The studio moved to another view without the page cancelling.
    document.body.innerHTML = '<div class="preference-layout"><div class="content-wrapper" data-view="prompts/workspace"></div></div>';
    startMyPromptsTour();
    q('.content-wrapper')!.dataset.view = 'dashboard';
    vi.advanceTimersByTime(1000);
    expect(q('.tervox-tour')).toBeNull();

    storage.setItem('tour_my_prompts_completed', 'true');
    startMyPromptsTour();
    vi.advanceTimersByTime(1000);
    expect(q('.tervox-tour')).toBeNull();
  });

  const studioAt = (view: string) => {
    document.body.innerHTML = `<div class="preference-layout"><div class="content-wrapper" data-view="${view}"></div></div>`;
  };
  const flush = () => new Promise<void>((r) => queueMicrotask(r));

  it.each([
    ['its page unmounts', false, (cancel: () => void) => cancel()],
    ['the studio changes view', false, () => (q('.content-wrapper')!.dataset.view = 'home')],
    ['its page unmounts with the box ticked', true, (cancel: () => void) => cancel()],
  ])('end once shown when %s, remembered only with the box ticked', async (_, tick, leave) => {
    studioAt('prompts/workspace');
    const cancel = startMyPromptsTour();
    vi.advanceTimersByTime(500);
    expect(q('.tervox-tour')).not.toBeNull();
    if (tick) {
      for (let i = 0; i < 4; i++) q('.tervox-tour-next')!.click();
      q('.tervox-tour-dont-show input')!.click();
    }
    leave(cancel);
    await flush();
    expect(q('.tervox-tour')).toBeNull();
    expect(storage.getItem('tour_my_prompts_completed')).toBe(tick ? 'true' : null);
  });
});
