// The tours of the three prompt pages, each started by its page.
import { i18n } from '../shell/language/i18n';
import { escapeHtml, fixedStep, paragraph, startPageTour, title, type CancelTour, type PageTour, type TourStep } from '../shell/tour/tours';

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

const PAGE_TOURS = {
  myPrompts: { tourName: 'my_prompts', steps: myPromptsTourSteps, delayMs: 500, errorText: 'Error starting My Prompts tour:' },
  gallery: { tourName: 'gallery_prompts', steps: galleryPromptsTourSteps, delayMs: 500, errorText: 'Error starting Gallery Prompts tour:' },
  tools: { tourName: 'prompt_tools', steps: promptToolsTourSteps, delayMs: 300, errorText: 'Error starting Prompt Tools tour:' },
} satisfies Record<string, PageTour>;

// Each page calls its starter when it mounts and the returned cancel when it
// unmounts (`useEffect(() => startMyPromptsTour(), [])`).
export const startMyPromptsTour = (): CancelTour => startPageTour(PAGE_TOURS.myPrompts);
export const startGalleryPromptsTour = (): CancelTour => startPageTour(PAGE_TOURS.gallery);
export const startPromptToolsTour = (): CancelTour => startPageTour(PAGE_TOURS.tools);
