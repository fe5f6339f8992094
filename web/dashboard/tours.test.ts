// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../platform/core', async (original) => ({ ...(await original<object>()), ...(await import('../account/testing/fakes')).core }));

import { listeners, storage } from '../account/testing/fakes';
import { i18n, initTranslations } from '../shell/language/i18n';
import { Tour } from './tourEngine';
import {
  activeTour,
  completionKey,
  configureTour,
  galleryPromptsTourSteps,
  isTourCompleted,
  resetToursForTests,
  showTour,
  startGalleryPromptsTour,
  startMyPromptsTour,
  startWelcomeTour,
  type TourStep,
} from './tours';

const STEPS: TourStep[] = [
  { element: '#one', intro: '<p>one</p>', position: 'bottom' },
  { element: '#missing', intro: '<p>two</p>', position: 'left' },
  { element: '#three', intro: '<p>three</p>', position: 'auto' },
];

const q = (sel: string) => document.querySelector<HTMLElement>(sel);
const key = (k: string) => window.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }));
const press = (k: string) => document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }));
const click = (sel: string) => q(sel)!.click();
const boxShown = () => !q('.tervox-tour-dont-show')!.hidden;

function runTour(name = 'sample') {
  const tour = configureTour(new Tour(), STEPS, name);
  expect(showTour(tour)).toBe(true);
  return tour;
}

beforeAll(() => {
  initTranslations();
});

beforeEach(() => {
  document.body.innerHTML = '<div id="one">one</div><div id="three">three</div>';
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

describe('the completion key', () => {
  it.each([
    ['true', true],
    ['TRUE', false],
    ['1', false],
    ['true ', false],
    [null, false],
  ])('holding %j counts as completed: %s', (stored, completed) => {
    if (stored !== null) storage.setItem('tour_my_prompts_completed', stored);
    expect(isTourCompleted('my_prompts')).toBe(completed);
  });

  it('is named after the tour', () => {
    expect([completionKey(), completionKey('gallery_prompts'), completionKey('prompt_tools')]).toEqual([
      'tour_welcome_completed', 'tour_gallery_prompts_completed', 'tour_prompt_tools_completed',
    ]);
  });
});

describe('leaving a tour', () => {
  const act: Record<string, () => void> = {
    skip: () => click('.tervox-tour-skip'),
    escape: () => key('Escape'),
    next: () => click('.tervox-tour-next'),
    right: () => key('ArrowRight'),
    enter: () => press('Enter'),
    tick: () => click('.tervox-tour-dont-show input'),
  };
  it.each([
    ['skip on the first step', ['skip'], 'true'],
    ['Escape on the second step', ['next', 'escape'], null],
    ['Escape on the last step without the box', ['next', 'next', 'escape'], null],
    ['Escape on the last step with the box ticked', ['next', 'next', 'tick', 'escape'], 'true'],
    ['Done on the last step', ['next', 'next', 'next'], 'true'],
    ['the right arrow on the last step', ['right', 'right', 'right'], 'true'],
    ['Enter on the focused Done button', ['next', 'next', 'enter'], 'true'],
  ])('%s', (_, steps, stored) => {
    runTour();
    for (const s of steps) act[s]();
    expect(q('.tervox-tour')).toBeNull();
    expect(storage.getItem('tour_sample_completed')).toBe(stored);
  });

  it('by Escape does not also reach the window', () => {
    const windowKeys = vi.fn();
    window.addEventListener('keydown', windowKeys);
    try {
      runTour();
      press('Escape');
      expect(q('.tervox-tour')).toBeNull();
      expect(windowKeys).not.toHaveBeenCalled();
      // Without a tour the window hears Escape again.
      press('Escape');
      expect(windowKeys).toHaveBeenCalledTimes(1);
    } finally {
      window.removeEventListener('keydown', windowKeys);
    }
  });
});

describe('a tour on screen', () => {
  it('offers the box on the last step only and Back everywhere but the first', () => {
    const tour = runTour();
    const seen: unknown[] = [];
    for (let i = 0; i < STEPS.length; i++) {
      seen.push([tour.currentStep, boxShown(), q('.tervox-tour-back')!.matches(':disabled'), q('.tervox-tour-next')!.textContent]);
      if (i < STEPS.length - 1) click('.tervox-tour-next');
    }
    expect(seen).toEqual([
      [0, false, true, 'הבא'],
      [1, false, false, 'הבא'],
      [2, true, false, 'סיום'],
    ]);
    click('.tervox-tour-dots button:first-child');
    expect([tour.currentStep, boxShown()]).toEqual([0, false]);
    click('.tervox-tour-back');
    expect(tour.currentStep).toBe(0);
  });

  it('leaves arrows and Enter to a highlighted field being typed in', () => {
    document.body.insertAdjacentHTML('beforeend', '<textarea id="field"></textarea>');
    const tour = runTour();
    q('#field')!.focus();
    for (const k of ['ArrowRight', 'Enter']) {
      const e = new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true });
      q('#field')!.dispatchEvent(e);
      expect(e.defaultPrevented).toBe(false);
    }
    expect(tour.currentStep).toBe(0);
    press('Escape');
    expect(tour.isActive).toBe(false);
  });

  it('floats a step whose target is missing', () => {
    runTour();
    expect(q('.tervox-tour')!.classList.contains('tervox-tour-floating')).toBe(false);
    click('.tervox-tour-next');
    expect(q('.tervox-tour')!.classList.contains('tervox-tour-floating')).toBe(true);
    expect(q('.tervox-tour-tooltip')!.dataset.side).toBe('floating');
    expect(q('.tervox-tour-highlight')!.hidden).toBe(true);
  });

  it('keeps a second tour off the screen until the first is gone', () => {
    const first = runTour('first');
    const second = configureTour(new Tour(), STEPS, 'second');
    expect(showTour(second)).toBe(false);
    expect(document.querySelectorAll('.tervox-tour')).toHaveLength(1);
    first.exit();
    expect(showTour(second)).toBe(true);
    expect(activeTour()).toBe(second);
  });
});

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
});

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
