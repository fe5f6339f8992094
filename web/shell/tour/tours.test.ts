// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { storage } from '../testing/serviceFakes';
import { q, useTourFixture } from '../testing/tourFixture';
import { Tour } from './tourEngine';
import { activeTour, completionKey, configureTour, isTourCompleted, showTour, type TourStep } from './tours';

const STEPS: TourStep[] = [
  { element: '#one', intro: '<p>one</p>', position: 'bottom' },
  { element: '#missing', intro: '<p>two</p>', position: 'left' },
  { element: '#three', intro: '<p>three</p>', position: 'auto' },
];

const key = (k: string) => window.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }));
const press = (k: string) => document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }));
const click = (sel: string) => q(sel)!.click();
const boxShown = () => !q('.tervox-tour-dont-show')!.hidden;

function runTour(name = 'sample') {
  const tour = configureTour(new Tour(), STEPS, name);
  expect(showTour(tour)).toBe(true);
  return tour;
}

useTourFixture('<div id="one">one</div><div id="three">three</div>');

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
