import { beforeAll, describe, expect, it } from 'vitest';
import { deepMerge, getComponentLocale, i18n, initTranslations, languageForLocale, t } from './i18n';

beforeAll(() => {
  initTranslations();
});

describe('the language for a system locale', () => {
  it.each([
    ['he-IL', 'he-IL'],
    ['he', 'he-IL'],
    ['HE-il', 'he-IL'],
    ['en-US', 'en-US'],
    ['zh-CN', 'zh-CN'],
    ['fr-FR', 'en-US'],
    ['zh-TW', 'en-US'],
    ['', 'en-US'],
  ])('%s gives %s', (locale, expected) => {
    expect(languageForLocale(locale)).toBe(expected);
  });
});

describe('lookup', () => {
  it('starts in Hebrew', () => {
    expect(i18n.language).toBe('he-IL');
  });

  it.each([
    ['he-IL', 'clipboard.copy.success', {}, 'הועתק בהצלחה'],
    ['en-US', 'clipboard.copy.success', {}, 'Copy successful'],
    ['en-US', 'workspace.prompts.myprompts.filter_category', { category: 'Contracts' }, 'Category: Contracts'],
    ['he-IL', 'workspace.prompts.myprompts.filter_category', { category: 'Contracts' }, 'קטגוריה: Contracts'],
    ['en-US', 'clipboard.label.n_chars', { replace: [12] }, '12 Characters'],
    ['he-IL', 'memory.title', {}, 'זיכרון'],
    ['en-US', 'memory.title', {}, 'Memory'],
    // The panel's texts are there from the start, in every window.
    ['he-IL', 'clipboard.hints.click_to_copy', {}, 'לחץ להעתקה'],
    ['en-US', 'component.note_modal.label.note', {}, 'Note'],
    // A placeholder with no value stays as written.
    ['en-US', 'workspace.prompts.myprompts.filter_category', {}, 'Category: {{category}}'],
    ['he-IL', 'no.such.key', {}, 'no.such.key'],
    ['he-IL', 'no.such.key', { defaultValue: 'Fallback {{n}}', n: 2 }, 'Fallback 2'],
    ['he-IL', 'workspace.prompts', {}, "key 'workspace.prompts (he-IL)' returned an object instead of string."],
    // zh-CN has its own keys and falls back to English for the rest.
    ['zh-CN', 'preference.clipboard.content_settings.label.operation_button_option.copy', {}, '复制'],
    ['zh-CN', 'clipboard.copy.success', {}, 'Copy successful'],
  ])('in %s, %s', async (lang, key, options, expected) => {
    await i18n.changeLanguage(lang);
    expect(t(key, options)).toBe(expected);
  });

  it('falls back to English for a key Hebrew lacks, and to the default text after that', async () => {
    i18n.addResource('en-US', 'translation', 'only.english', 'Only English');
    await i18n.changeLanguage('he-IL');
    expect(t('only.english')).toBe('Only English');
    expect(t('nowhere', 'Default text')).toBe('Default text');
  });

  it('takes unregistered tags and answers in English', async () => {
    await i18n.changeLanguage('de-DE');
    expect(t('clipboard.copy.success')).toBe('Copy successful');
    expect(getComponentLocale('de-DE')).toBeUndefined();
  });
});

describe('deep merge', () => {
  it.each([
    ['adds missing keys', { a: 1 }, { b: { c: 2 } }, { a: 1, b: { c: 2 } }],
    ['merges objects', { a: { b: 'x', c: 'y' } }, { a: { c: 'z' } }, { a: { b: 'x', c: 'z' } }],
    ['a text replaces an object', { a: { b: 'x' } }, { a: 'text' }, { a: 'text' }],
    ['an object replaces a text', { a: 'text' }, { a: { b: 'x' } }, { a: { b: 'x' } }],
  ])('%s', (_, target, incoming, expected) => {
    expect(deepMerge(target, incoming)).toEqual(expected);
  });

  it('skips "__proto__" and "constructor"', () => {
    const target = {};
    deepMerge(target, JSON.parse('{"__proto__": {"polluted": "yes"}, "constructor": {"x": 1}}'));
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(Object.keys(target)).toEqual([]);
  });
});

it('gives the kit the Hebrew, English and Chinese packs', () => {
  expect(getComponentLocale('he-IL')?.locale).toBe('he');
  expect(getComponentLocale('en-US')?.locale).toBe('en');
  expect(getComponentLocale('zh-CN')?.locale).toBe('zh-cn');
  expect(getComponentLocale()?.locale).toBe('en');
});
