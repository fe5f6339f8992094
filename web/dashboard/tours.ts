// The four guided tours of the studio: their steps, when they start and how
// their completion is remembered. The tours are in Hebrew whatever the
// interface language; they show Hebrew texts without switching the user's
// interface to Hebrew.
import './tour.css';
import { listen, type UnlistenFn } from '../platform/core';
import { APP_EVENTS } from '../shell/common/constants';
import { i18n } from '../shell/language/i18n';
import { Tour, type TourStep } from './tourEngine';

export type { TourStep } from './tourEngine';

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

const escapeHtml = (s: string) =>
  s.replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]!);

const title = (emoji: string, text: string) => `<div class="tervox-tour-title">${emoji} ${escapeHtml(text)}</div>`;
const paragraph = (lines: string[], centred = false) =>
  `<p style="${centred ? 'text-align: center; margin-top: 16px;' : 'text-align: right;'}">${lines.join('<br>')}</p>`;
const bold = (s: string) => `<b>${escapeHtml(s)}</b>`;

/** A step whose texts are fixed (not looked up); `lines` may hold markup. */
const fixedStep = (element: string, position: TourStep['position'], emoji: string, heading: string, lines: string[], centred = false): TourStep => ({
  element,
  position,
  intro: title(emoji, heading) + paragraph(lines, centred),
});

export function welcomeTourSteps(): TourStep[] {
  return [
    fixedStep('.welcome-section', 'bottom-middle', '🎉', 'ברוכים הבאים', [
      'ברוכים הבאים ל\u2011Tervox AI Studio!',
      'פלטפורמת בינה מלאכותית מתקדמת לעורכי-דין.',
      'שנצא לסיבוב היכרות קצר? ;)',
    ], true),
    fixedStep('.user-profile-button', 'bottom', '👤', 'פרופיל המשתמש', [
      'בתפריט המשתמש תוכלו לראות את פרטי החשבון שלכם ולהתנתק ממנו בעת הצורך.',
    ]),
    fixedStep('.home-features-grid', 'bottom', '📁', 'ניווט מהיר', [
      `• ${bold('האוסף שלי')} – ניהול הפרומפטים הפרטיים שלך`,
      `• ${bold('תבניות')} – ספריית פרומפטים מקצועיים`,
      `• ${bold('כלי בינה מלאכותית')} – שיפור או יצירת פרומפטים בהתאמה אישית`,
    ]),
    fixedStep('.preference-sidebar', 'left', '🗺️', 'ניווט מרכזי', [
      'כאן תמצאו גישה מהירה לכל חלקי המערכת.',
      'דלגו בקלות בין לוח המחוונים, הגדרות ושאר האפליקציות.',
    ]),
    fixedStep("div[data-tab='general']", 'left', '⚙️', 'הגדרות ומידע נוסף', ['כאן תוכלו לערוך את הגדרות המערכת ולקבל מידע נוסף.']),
    fixedStep("[data-tour='features-card-prompts']", 'bottom', '🎯', 'זהו, אפשר להתחיל!', [
      'ההמלצה שלנו: התחילו מעמוד "האוסף שלי".',
      'בהצלחה!',
    ], true),
  ];
}

export function myPromptsTourSteps(): TourStep[] {
  return [
    fixedStep("[data-tour='myprompts-page-title']", 'bottom-middle', '🗂️', 'האוסף שלי', ['כאן תוכלו לנהל את אוסף הפרומפטים הפרטי שלכם.']),
    fixedStep("div[style*='margin: 10px 40px']", 'bottom', '➕', 'יצירת פרומפט וניהול', [
      'כאן תוכלו ליצור פרומפט חדש, לנהל קטגוריות ולארגן את הפרומפטים שלכם לגישה מהירה.',
    ]),
    fixedStep("[data-tour='prompts-filter-button']", 'bottom', '🔎', 'סינון ומיון', [
      'באמצעות הכלים הללו תוכלו למצוא במהירות את הפרומפטים הדרושים לכם, בדיוק כשאתם זקוקים להם.',
    ]),
    fixedStep('.workspace-response-item:first-child .card-actions', 'bottom', '⚡', 'פעולות מהירות', [
      'בכל כרטיס פרומפט יש שלושה אייקונים מהירים: מועדפים, העתקה ועריכה, כדי שתוכלו לבצע פעולות חיוניות בקלות.',
    ]),
    fixedStep('.workspace-response-item:first-child .ant-btn-primary', 'bottom', '✨', 'שימוש בפרומפט', [
      'כפתור זה מעתיק את הטקסט ללוח ההעתקה ופותח את שירות ה\u2011AI.',
    ]),
  ];
}

// The tours are Hebrew: their keyed texts are read in Hebrew, the interface language stays.
const hebrew = (key: string) => i18n.getFixedT('he-IL')(key) as string;

const keyedStep = (element: string, position: TourStep['position'], emoji: string, name: string): TourStep => ({
  element,
  position,
  intro: title(emoji, hebrew(`workspace.tutorials.prompts.${name}_title`)) +
    paragraph([escapeHtml(hebrew(`workspace.tutorials.prompts.${name}_description`))]),
});

export function galleryPromptsTourSteps(): TourStep[] {
  return [
    keyedStep("[data-tour='gallery-page-title']", 'bottom-middle', '🏛️', 'gallery'),
    keyedStep("[data-tour='prompts-gallery-card']:first-child", 'auto', '📋', 'gallery_cards'),
    keyedStep("[data-tour='prompts-gallery-add']", 'auto', '➕', 'gallery_add'),
  ];
}

export function promptToolsTourSteps(): TourStep[] {
  return [
    keyedStep("[data-tour='tools-page-title']", 'bottom-middle', '✨', 'tools'),
    keyedStep("[data-tour='tools-tab-selector']", 'bottom', '🔄', 'tools_tabs'),
    keyedStep("[data-tour='tools-text-input']", 'bottom', '🖊️', 'tools_input'),
    keyedStep("[data-tour='tools-action-button']", 'bottom', '🚀', 'tools_action'),
  ];
}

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

export const WELCOME_START_DELAY_MS = 200;
export const WELCOME_SHOW_DELAY_MS = 300;

let welcomeArmed = false;

/**
 * Arms the welcome tour for this load of the studio: the first hiding of the
 * login screen starts it, unless it is completed.
 */
export async function startWelcomeTour(): Promise<void> {
  if (isTourCompleted() || welcomeArmed) return;
  welcomeArmed = true;
  const tour = new Tour();
  let stopAuth: UnlistenFn | null = null;
  let authDone = false;
  stopAuth = await listen<{ isAuthenticated?: boolean }>(APP_EVENTS.AUTH_CHANGED, (m) => {
    if (authDone || m.payload?.isAuthenticated !== true) return;
    authDone = true;
    console.log('Welcome Tour: Authentication successful, waiting for overlay to be hidden');
    stopAuth?.();
  });
  if (authDone) stopAuth();
  let fired = false;
  let stopHidden: UnlistenFn | null = null;
  stopHidden = await listen(APP_EVENTS.AUTH_OVERLAY_HIDDEN, () => {
    if (fired) return;
    fired = true;
    // Completed meanwhile (in another window, say): nothing to show.
    if (isTourCompleted()) return;
    console.log('Welcome Tour: Received AUTH_OVERLAY_HIDDEN event, starting tour');
    stopHidden?.();
    setTimeout(() => {
      try {
        configureTour(tour, welcomeTourSteps());
        setTimeout(() => showTour(tour), WELCOME_SHOW_DELAY_MS);
      } catch (e) {
        console.error('Error starting welcome tour:', e);
      }
    }, WELCOME_START_DELAY_MS);
  });
  if (fired) stopHidden();
}

interface PageTour {
  tourName: string;
  steps: () => TourStep[];
  delayMs: number;
  errorText: string;
}

const PAGE_TOURS = {
  myPrompts: { tourName: 'my_prompts', steps: myPromptsTourSteps, delayMs: 500, errorText: 'Error starting My Prompts tour:' },
  gallery: { tourName: 'gallery_prompts', steps: galleryPromptsTourSteps, delayMs: 500, errorText: 'Error starting Gallery Prompts tour:' },
  tools: { tourName: 'prompt_tools', steps: promptToolsTourSteps, delayMs: 300, errorText: 'Error starting Prompt Tools tour:' },
} satisfies Record<string, PageTour>;

/** Cancels a page tour's pending start; does nothing once the tour is shown. */
export type CancelTour = () => void;

/** The studio's current view, or null outside the studio layout. */
function studioView(): string | null {
  return document.querySelector<HTMLElement>('.preference-layout .content-wrapper')?.dataset.view ?? null;
}

function startPageTour({ tourName, steps, delayMs, errorText }: PageTour): CancelTour {
  if (isTourCompleted(tourName)) return () => {};
  let timer: ReturnType<typeof setTimeout> | undefined;
  try {
    const tour = configureTour(new Tour(), steps(), tourName);
    const view = studioView();
    timer = setTimeout(() => {
      timer = undefined;
      // The page went away meanwhile, even if its caller did not cancel.
      if (studioView() !== view) return;
      showTour(tour);
    }, delayMs);
  } catch (e) {
    console.error(errorText, e);
  }
  return () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  };
}

// Each page calls its starter when it mounts and the returned cancel when it
// unmounts (`useEffect(() => startMyPromptsTour(), [])`), so a tour never
// starts over a page it does not belong to.
export const startMyPromptsTour = (): CancelTour => startPageTour(PAGE_TOURS.myPrompts);
export const startGalleryPromptsTour = (): CancelTour => startPageTour(PAGE_TOURS.gallery);
export const startPromptToolsTour = (): CancelTour => startPageTour(PAGE_TOURS.tools);

/** For tests: forget that the welcome tour was armed in this load. */
export function resetToursForTests(): void {
  welcomeArmed = false;
  active?.exit();
  active = null;
}
