// The window's one translation instance: Hebrew first, English as fallback.
import i18next, { type TOptions } from 'i18next';
import { initReactI18next } from 'react-i18next';
import enUS from 'antd/locale/en_US';
import heIL from 'antd/locale/he_IL';
import zhCN from 'antd/locale/zh_CN';
import type { Locale } from 'antd/es/locale';
import { invoke } from '../platform/core';
import { enUSResources } from '../i18n/en-US';
import { heILResources } from '../i18n/he-IL';
import { zhCNResources } from '../i18n/zh-CN';
import { BUNDLES, type Subtree } from '../i18n/bundles';
import { LANGUAGES, LOCALE_COMMANDS } from './constants';

const isObject = (v: unknown): v is Subtree => v !== null && typeof v === 'object' && !Array.isArray(v);

function deepCopy<T>(v: T): T {
  if (Array.isArray(v)) return v.map(deepCopy) as T;
  if (isObject(v)) return deepMerge({}, v) as T;
  return v;
}

/** Deep merge with overwrite: objects merge, anything else replaces. */
export function deepMerge(target: Subtree, incoming: Subtree): Subtree {
  for (const key of Object.keys(incoming)) {
    if (key === '__proto__' || key === 'constructor') continue;
    const value = incoming[key];
    if (!(key in target)) target[key] = deepCopy(value);
    else if (isObject(target[key]) && isObject(value)) deepMerge(target[key] as Subtree, value);
    else target[key] = deepCopy(value);
  }
  return target;
}

function wrap(subtree: Subtree, path: readonly string[]): Subtree {
  return path.reduceRight<Subtree>((inner, key) => ({ [key]: inner }), subtree);
}

/** The three base trees with every bundle merged in. Only en-US and he-IL take bundles. */
export function buildResources(): Record<string, Subtree> {
  const trees: Record<string, Subtree> = {
    [LANGUAGES.ZH_CN]: deepCopy(zhCNResources),
    [LANGUAGES.EN_US]: deepCopy(enUSResources),
    [LANGUAGES.HE_IL]: deepCopy(heILResources),
  };
  for (const [bundle, path] of BUNDLES) {
    for (const lang of [LANGUAGES.EN_US, LANGUAGES.HE_IL]) {
      const sub = bundle[lang];
      if (trees[lang] && sub) deepMerge(trees[lang], wrap(sub, path));
    }
  }
  return trees;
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
export async function detectLanguage(): Promise<string> {
  const locale = await invoke<string>(LOCALE_COMMANDS.GET_LOCALE);
  return languageForLocale(locale);
}

export function languageForLocale(locale: string): string {
  if ((Object.values(LANGUAGES) as string[]).includes(locale)) return locale;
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
