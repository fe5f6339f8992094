import { describe, expect, it, vi } from 'vitest';
import { chatServiceUrl } from './chatServices';
import { addButtonLabel, darkenedPrimary } from './galleryLook';
import { filterChanges, visiblePrompts } from './myPrompts';
import { canSubmit, codePointLength, nextExample, titleTooLong } from './promptForm';
import type { Prompt } from './promptsStore';
import { runTool } from './promptTools';
import type { AIResult, GenericRequest } from '../ai';

const p = (id: string, title: string, extra: Partial<Prompt> = {}): Prompt => ({ id, title, content: 'c', isFavorite: false, ...extra });
const ids = (list: Prompt[]) => list.map((x) => x.id);
const all = { showFavorites: false, categoryFilter: '' };

describe('the visible list', () => {
  const prompts = [
    p('1', 'beta'),
    p('2', 'Same', { isFavorite: true, categoryId: 'A' }),
    p('3', 'alpha', { categoryId: 'gone' }),
    p('4', 'Same', { categoryId: 'A' }),
    p('5', 'Bravo', { isFavorite: true }),
  ];
  it.each([
    ['names A-Z: lower-case a before upper-case B, equal titles in stored order', 'name-asc', ['3', '1', '5', '2', '4']],
    ['names Z-A: equal titles still in stored order', 'name-desc', ['2', '4', '5', '1', '3']],
    ['favourites first, each group in stored order', 'favorites', ['2', '5', '1', '3', '4']],
    ['recently used keeps the stored order', 'recent', ['1', '2', '3', '4', '5']],
  ] as const)('%s', (_, sortBy, expected) => {
    expect(ids(visiblePrompts(prompts, { ...all, sortBy }, 'en-US'))).toEqual(expected);
  });

  // The web view's default locale decides, not the interface language: Hebrew
  // and Chinese put their own script first, and Chinese puts 阿 (a) before
  // 中 (zhong) by reading, code-point order the other way round. A C or POSIX
  // default sorts by code point, so there the interface language decides.
  it.each([
    ['en-US', 'he-IL', ['Cherry', 'apple', 'Banana', 'Äpfel'], ['Äpfel', 'apple', 'Banana', 'Cherry']],
    ['he-IL', 'en-US', ['Cherry', 'בית', 'Banana', 'apple', 'אב'], ['אב', 'בית', 'apple', 'Banana', 'Cherry']],
    ['zh-CN', 'he-IL', ['中文', 'Banana', '阿姨', 'apple'], ['阿姨', '中文', 'apple', 'Banana']],
    ['en-US-u-va-posix', 'he-IL', ['Cherry', 'בית', 'Banana', 'apple', 'אב'], ['אב', 'בית', 'apple', 'Banana', 'Cherry']],
    ['en-US-POSIX', 'en-US', ['Cherry', 'apple', 'Banana'], ['apple', 'Banana', 'Cherry']],
    ['und', 'en-US', ['Cherry', 'apple', 'Banana'], ['apple', 'Banana', 'Cherry']],
  ])('names A-Z with the default locale %s and the interface in %s', (defaultLocale, language, titles, expected) => {
    const list = titles.map((title, i) => p(String(i), title));
    expect(visiblePrompts(list, { ...all, sortBy: 'name-asc' }, language, defaultLocale).map((x) => x.title)).toEqual(expected);
  });

  it.each([
    ['a category', { categoryFilter: 'A', showFavorites: false }, ['2', '4']],
    ['a category and favourites', { categoryFilter: 'A', showFavorites: true }, ['2']],
    ['a category that no longer exists', { categoryFilter: 'deleted', showFavorites: false }, []],
    ['favourites only', { categoryFilter: '', showFavorites: true }, ['2', '5']],
  ])('keeps only %s', (_, filter, expected) => {
    expect(ids(visiblePrompts(prompts, { ...filter, sortBy: 'recent' }, 'en-US'))).toEqual(expected);
  });

  it('turns favourites off when a category is chosen, and keeps the category when favourites are pressed', () => {
    expect(filterChanges.category('A')).toEqual({ showFavorites: false, categoryFilter: 'A' });
    expect(filterChanges.favorites(false)).toEqual({ showFavorites: true });
  });
});

describe('the editor rules', () => {
  const astral = '𝒜';
  it.each([
    ['100 plain characters', 'a'.repeat(100), false],
    ['101 plain characters', 'a'.repeat(101), true],
    ['100 characters outside the Basic Multilingual Plane', astral.repeat(100), false],
    ['99 plain and 2 astral characters', 'a'.repeat(99) + astral.repeat(2), true],
  ])('a title of %s is too long: %s', (_, title, tooLong) => {
    expect(titleTooLong(title)).toBe(tooLong);
  });

  it('counts an astral character once', () => expect(codePointLength('a𝒜')).toBe(2));

  it('cycles the examples 1 to 5 and back to 1', () => {
    const seen = [1];
    for (let i = 0; i < 5; i += 1) seen.push(nextExample(seen.at(-1)!));
    expect(seen).toEqual([1, 2, 3, 4, 5, 1]);
  });

  it.each([
    [{ title: 't', content: 'c' }, false, true],
    [{ title: '  ', content: '  ' }, false, true],
    [{ title: '', content: 'c' }, false, false],
    [{ title: 't', content: '' }, false, false],
    [{ title: 't', content: 'c' }, true, false],
  ])('allows submitting %o with errors %s: %s', (values, errors, allowed) => {
    expect(canSubmit(values, errors)).toBe(allowed);
  });
});

describe('the look of the gallery and the card', () => {
  it.each([
    ['#1677ff', false, '#0f53b2'],
    ['#000000', true, '#000000'],
    ['rgb(1, 2, 3)', false, '#000000'],
    ['rgb(1, 2, 3)', true, '#ffffff'],
    ['blue', false, '#333333'],
  ])('darkens %s (dark %s) to %s', (primary, dark, expected) => {
    expect(darkenedPrimary(primary, dark)).toBe(expected);
  });

  it('adds " +" to the add label only left to right', () => {
    expect([addButtonLabel('Add', 'ltr'), addButtonLabel('הוסף', 'rtl')]).toEqual(['Add +', 'הוסף']);
  });

  it.each([
    ['chatgpt', 'https://chatgpt.com/'],
    ['claude', 'https://claude.ai/new'],
    ['gemini', 'https://gemini.google.com/app'],
    ['bard', 'https://chatgpt.com/'],
    [undefined, 'https://chatgpt.com/'],
    ['toString', 'https://chatgpt.com/'],
  ])('opens %s as %s', (service, url) => {
    expect(chatServiceUrl(service)).toBe(url);
  });
});

describe('a prompt tool run', () => {
  const signedIn = { token: 'tok', email: 'dana@example.com', language: 'he-IL' };
  const t = (key: string) => `<${key.split('.').pop()}>`;
  const answer = (result: unknown) => vi.fn(async (_request: GenericRequest) => result as AIResult);

  it('sends the fields in order, trimmed, and turns "\\n" into line breaks', async () => {
    const send = answer({ success: true, data: { result: 'one\\ntwo', metadata: {} } });
    const outcome = await runTool('improve', '  fix me \n', { ...signedIn, language: '' }, send, t);
    expect(Object.entries(send.mock.calls[0][0])).toEqual([
      ['userToken', 'tok'],
      ['userEmail', 'dana@example.com'],
      ['agentType', 'prompt_improver'],
      ['inputType', 'Text_Entered'],
      ['customQuery', ''],
      ['responseLang', 'en-US'],
      ['inputContent', 'fix me'],
    ]);
    expect(outcome).toEqual({ answer: 'one\ntwo' });
  });

  it.each([
    ['no token', { ...signedIn, token: null }, answer(null), { error: '<auth_error>' }],
    ['no e-mail address', { ...signedIn, email: '' }, answer(null), { error: '<auth_error>' }],
    ['a failed result', signedIn, answer({ success: false, data: { result: 'Error: API request failed with status 500' } }), { error: '<error>: Error: API request failed with status 500' }],
    ['a failed result without text', signedIn, answer({ success: false, data: { result: '' } }), { error: '<error>: <generate_error>' }],
    ['a thrown error', signedIn, vi.fn(async (_r: GenericRequest): Promise<AIResult> => Promise.reject(new Error('boom'))), { error: '<error>: boom' }],
    ['a thrown nothing', signedIn, vi.fn(async (_r: GenericRequest): Promise<AIResult> => Promise.reject(undefined)), { error: '<error>: <unknown_error>' }],
  ])('reports %s as an error beside the text', async (_, ctx, send, expected) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await runTool('generate', 'write one', ctx, send, t)).toEqual(expected);
  });

  it('sends nothing for white space only', async () => {
    const send = answer(null);
    expect(await runTool('improve', ' \n ', signedIn, send, t)).toBeNull();
    expect(send).not.toHaveBeenCalled();
  });
});
