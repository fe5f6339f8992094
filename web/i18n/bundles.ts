// The area bundles, merged over the base trees at start in this order (a
// later bundle wins). Each area's texts live with the screens that show them.
import { studio as enUSStudio } from './en-US/studio';
import { studio as heILStudio } from './he-IL/studio';

export type Subtree = Record<string, unknown>;
export interface Bundle {
  'en-US'?: Subtree;
  'he-IL'?: Subtree;
  [language: string]: Subtree | undefined;
}

export const homeResources: Bundle = { 'en-US': { home: {} }, 'he-IL': { home: {} } };

export const preferenceMenuResources: Bundle = {
  'en-US': { preference: { title: 'Tervox AI Studio - Your Private Legal AI Ecosystem', menu: { title: {} } } },
  'he-IL': { preference: { title: 'Tervox AI Studio - מערכת הבינה המלאכותית המשפטית הפרטית שלך', menu: { title: {} } } },
};

export const preferenceSettingsResources: Bundle = {
  'en-US': { preference: { settings: {} } },
  'he-IL': { preference: { settings: {} } },
};

export const userResources: Bundle = { 'en-US': { user: {} }, 'he-IL': { user: {} } };
export const aboutResources: Bundle = { 'en-US': { about: {} }, 'he-IL': { about: {} } };

// Merged under workspace.prompts.
export const promptsResources: Bundle = {
  'en-US': { myprompts: { filter_category: 'Category: {{category}}' } },
  'he-IL': { myprompts: { filter_category: 'קטגוריה: {{category}}' } },
};

export const memoryResources: Bundle = {
  'en-US': { memory: { title: 'Memory' } },
  'he-IL': { memory: { title: 'זיכרון' } },
};

export const documentResources: Bundle = { 'en-US': { document_generator: {} }, 'he-IL': { document_generator: {} } };
export const authResources: Bundle = { 'en-US': { auth: {} }, 'he-IL': { auth: {} } };
export const promptModalResources: Bundle = { 'en-US': { promptModal: {} }, 'he-IL': { promptModal: {} } };
export const agentResources: Bundle = { 'en-US': { agent: {} }, 'he-IL': { agent: {} } };

export const clipboardResources: Bundle = {
  'en-US': { clipboard: { copy: { success: 'Copy successful' }, label: { n_chars: '{{0}} Characters' } } },
  'he-IL': { clipboard: { copy: { success: 'הועתק בהצלחה' }, label: { n_chars: '{{0}} תווים' } } },
};

// The studio window: sidebar, settings pages, shortcut field, about page, tray.
export const studioResources: Bundle = { 'en-US': enUSStudio, 'he-IL': heILStudio };

/** Each bundle with the path under which it is merged ([] is the root). */
export const BUNDLES: ReadonlyArray<readonly [Bundle, readonly string[]]> = [
  [homeResources, []],
  [preferenceMenuResources, []],
  [preferenceSettingsResources, []],
  [userResources, []],
  [aboutResources, []],
  [promptsResources, ['workspace', 'prompts']],
  [memoryResources, []],
  [documentResources, []],
  [authResources, []],
  [promptModalResources, []],
  [agentResources, []],
  [clipboardResources, []],
  [studioResources, []],
];
