// What every guided tour of the studio shares: how its steps are written, how
// it is shown (one at a time) and how its completion is remembered. Each page
// keeps its own tour beside it. The tours are in Hebrew whatever the
// interface language; they show Hebrew texts without switching the user's
// interface to Hebrew.
import './tour.css';
import { Tour, type TourStep } from './tourEngine';

export { Tour, type TourStep } from './tourEngine';

const COMPLETED = 'true';

/** The local-storage key that remembers a tour as completed. */
export function completionKey(tourName?: string): string {
  return tourName ? `tour_${tourName}_completed` : 'tour_welcome_completed';
}

/** Only the exact text "true" counts as completed. */
export function isTourCompleted(tourName?: string): boolean {
  try {
    return localStorage.getItem(completionKey(tourName)) === COMPLETED;
  } catch {
    return false;
  }
}

function markCompleted(tourName?: string): void {
  try {
    localStorage.setItem(completionKey(tourName), COMPLETED);
  } catch (e) {
    console.error('Could not remember the tour as completed:', e);
  }
}

export const escapeHtml = (s: string) =>
  s.replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]!);

export const title = (emoji: string, text: string) => `<div class="tervox-tour-title">${emoji} ${escapeHtml(text)}</div>`;
export const paragraph = (lines: string[], centred = false) =>
  `<p style="${centred ? 'text-align: center; margin-top: 16px;' : 'text-align: right;'}">${lines.join('<br>')}</p>`;
export const bold = (s: string) => `<b>${escapeHtml(s)}</b>`;

/** A step whose texts are fixed (not looked up); `lines` may hold markup. */
export const fixedStep = (element: string, position: TourStep['position'], emoji: string, heading: string, lines: string[], centred = false): TourStep => ({
  element,
  position,
  intro: title(emoji, heading) + paragraph(lines, centred),
});

export const TOUR_LABELS = {
  next: 'הבא',
  back: 'הקודם',
  skip: 'דלג',
  done: 'סיום',
  dontShowAgain: 'אל תציג סיור זה שוב',
};

/** Gives a fresh tour its steps, the common settings and the completion hooks. */
export function configureTour(tour: Tour, steps: TourStep[], tourName?: string): Tour {
  tour.setOptions({ labels: TOUR_LABELS, dimOpacity: 0.65 }).setSteps(steps);
  tour.setHooks({
    onStepChange: (target, index) => {
      tour.setDontShowAgainVisible(index === steps.length - 1);
      console.log('Tour step changed: ' + String(target));
    },
    onComplete: () => markCompleted(tourName),
    onExit: (reason) => {
      if (reason === 'skip' || tour.dontShowAgainChecked) markCompleted(tourName);
      if (active === tour) active = null;
    },
  });
  return tour;
}

// One tour on screen at a time: a tour whose start finds another one shown
// does not start (it stays uncompleted and comes back at its next trigger).
let active: Tour | null = null;

/** Shows a configured tour unless another is on screen; true when shown. */
export function showTour(tour: Tour): boolean {
  if (active?.isActive) return false;
  active = tour;
  tour.start();
  if (!tour.isActive) active = null;
  return tour.isActive;
}

/** The tour on screen, if any. */
export function activeTour(): Tour | null {
  return active?.isActive ? active : null;
}

export interface PageTour {
  tourName: string;
  steps: () => TourStep[];
  delayMs: number;
  errorText: string;
}

/** Cancels a page tour's pending start, or ends it once shown. */
export type CancelTour = () => void;

const studioContent = () => document.querySelector<HTMLElement>('.preference-layout .content-wrapper');

/** The studio's current view, or null outside the studio layout. */
function studioView(): string | null {
  return studioContent()?.dataset.view ?? null;
}

/**
 * Ends a shown tour when the studio leaves `view`: the tour's steps belong
 * to the page it started over, and left open they would point into the next
 * one. Answers the stop of the watch.
 */
function endOnViewChange(tour: Tour, view: string | null): () => void {
  const content = studioContent();
  if (!content) return () => {};
  const watch = new MutationObserver(() => {
    if (studioView() !== view && tour.isActive) tour.exit();
    if (!tour.isActive) watch.disconnect();
  });
  watch.observe(content, { attributes: true, attributeFilter: ['data-view'] });
  return () => watch.disconnect();
}

// A page starts its tour when it mounts and calls the returned cancel when it
// unmounts (`useEffect(() => startPageTour(...), [])`), so a tour never starts
// over a page it does not belong to, nor stays after it.
export function startPageTour({ tourName, steps, delayMs, errorText }: PageTour): CancelTour {
  if (isTourCompleted(tourName)) return () => {};
  let timer: ReturnType<typeof setTimeout> | undefined;
  let tour: Tour | undefined;
  let stopWatch = () => {};
  try {
    const configured = configureTour(new Tour(), steps(), tourName);
    const view = studioView();
    timer = setTimeout(() => {
      timer = undefined;
      // The page went away meanwhile, even if its caller did not cancel.
      if (studioView() !== view) return;
      if (showTour(configured)) {
        tour = configured;
        stopWatch = endOnViewChange(configured, view);
      }
    }, delayMs);
  } catch (e) {
    console.error(errorText, e);
  }
  return () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
    stopWatch();
    // Left like Escape: the tour comes back at the next visit unless its box was ticked.
    if (tour?.isActive) tour.exit();
  };
}

/** For tests: take the tour on screen away. */
export function resetToursForTests(): void {
  active?.exit();
  active = null;
}
