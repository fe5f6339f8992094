// The welcome tour of the dashboard, started once the login screen is first
// hidden.
import { listen, type UnlistenFn } from '../platform/core';
import { APP_EVENTS } from '../shell/common/constants';
import { bold, configureTour, fixedStep, isTourCompleted, showTour, Tour, type TourStep } from '../shell/tour/tours';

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
  stopAuth = await listen(APP_EVENTS.AUTH_CHANGED, (m) => {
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

/** For tests: forget that the welcome tour was armed in this load. */
export function resetWelcomeTourForTests(): void {
  welcomeArmed = false;
}
