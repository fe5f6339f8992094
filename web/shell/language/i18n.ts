// The window's one translation instance: Hebrew first, English as fallback.
import i18next, { type TOptions } from 'i18next';
import { initReactI18next } from 'react-i18next';
import enUS from 'antd/locale/en_US';
import heIL from 'antd/locale/he_IL';
import zhCN from 'antd/locale/zh_CN';
import type { Locale } from 'antd/es/locale';
import { getLocale } from '../../platform/locale';
import { textTrees } from '../../i18n';
import { LANGUAGES, type Language } from '../common/constants';

export { deepMerge } from '../../i18n/tree';

/** The trees of the three registered languages, every area merged in. */
export function buildResources(): Record<string, Record<string, unknown>> {
  const trees = textTrees();
  return Object.fromEntries(Object.values(LANGUAGES).map((lang) => [lang, trees[lang] ?? {}]));
}

export const i18n = i18next.createInstance();

export function initTranslations(): typeof i18n {
  if (i18n.isInitialized) return i18n;
  const trees = buildResources();
  i18n.use(initReactI18next).init({
    resources: Object.fromEntries(Object.entries(trees).map(([lang, tree]) => [lang, { translation: tree }])),
    lng: LANGUAGES.HE_IL,
    fallbackLng: LANGUAGES.EN_US,
    ns: ['translation'],
    defaultNS: 'translation',
    debug: false,
    initAsync: false,
    returnEmptyString: true,
    interpolation: { escapeValue: false },
  });
  return i18n;
}

export function t(key: string, defaultOrOptions?: string | TOptions, options?: TOptions): string {
  if (typeof defaultOrOptions === 'string') return i18n.t(key, defaultOrOptions, options ?? {}) as string;
  return i18n.t(key, defaultOrOptions ?? {}) as string;
}

export function changeLanguage(tag: string) {
  return i18n.changeLanguage(tag);
}

/** The interface language for the system's locale. */
export async function detectLanguage(): Promise<Language> {
  const locale = await getLocale();
  return languageForLocale(locale);
}

const isLanguage = (tag: string): tag is Language => (Object.values(LANGUAGES) as string[]).includes(tag);

export function languageForLocale(locale: string): Language {
  if (isLanguage(locale)) return locale;
  if (locale.split('-')[0].toLowerCase() === 'he') return LANGUAGES.HE_IL;
  return LANGUAGES.EN_US;
}

const COMPONENT_LOCALES: Record<string, Locale> = {
  [LANGUAGES.ZH_CN]: zhCN,
  [LANGUAGES.EN_US]: enUS,
  [LANGUAGES.HE_IL]: heIL,
};

export function getComponentLocale(tag: string | null | undefined = LANGUAGES.EN_US): Locale | undefined {
  return COMPONENT_LOCALES[tag ?? LANGUAGES.EN_US];
}
