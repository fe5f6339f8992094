// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const fetchMock = vi.hoisted(() => vi.fn());
vi.mock('../platform/http', () => ({ fetch: fetchMock }));
vi.mock('../platform/settings', () => ({ serviceAddresses: () => ({ gallerySiteUrl: 'https://site.test' }) }));

import {
  CACHE_LIFETIME_MS,
  GALLERY_CACHE_KEY,
  GALLERY_MAX_ENTRIES,
  GALLERY_MAX_ENTRY_BYTES,
  getGalleryError,
  getGalleryPrompts,
  initializeGalleryForStartup,
  initializeGalleryPrompts,
  isCacheFresh,
  isGalleryInitialized,
  isGalleryLoading,
  loadBuiltInGallery,
  watchGallery,
  resetGallerySource,
} from './gallerySource';

const NOW = 1_750_000_000_000;
const entry = (title: string, extra: Record<string, unknown> = {}) => ({
  title,
  content: `${title} body`,
  category: 'Contracts',
  author: 'A',
  createdAt: '2024-01-19T00:00:00Z',
  ...extra,
});
const reply = (status: number, body: unknown) => ({
  status,
  text: async () => (typeof body === 'string' ? body : JSON.stringify(body)),
});
/** Answers by language: a reply, or an Error to reject with. */
function serve(byLanguage: Record<string, unknown>) {
  fetchMock.mockImplementation(async (url: string) => {
    const language = /prompts-(.+)\.json$/.exec(url)![1];
    const r = byLanguage[language];
    if (r instanceof Error) throw r;
    return r;
  });
}
const builtInGalleryPrompts = await loadBuiltInGallery();
const cached = () => JSON.parse(localStorage.getItem(GALLERY_CACHE_KEY)!);

beforeEach(() => {
  resetGallerySource();
  localStorage.clear();
  fetchMock.mockReset();
  vi.spyOn(Date, 'now').mockReturnValue(NOW);
  for (const level of ['info', 'debug', 'warn', 'error'] as const) vi.spyOn(console, level).mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('cache freshness', () => {
  it.each([
    ['written 23 h 59 min ago', NOW - CACHE_LIFETIME_MS + 60_000, true],
    ['written exactly a day ago', NOW - CACHE_LIFETIME_MS, false],
    ['stamped in the future', NOW + 3_600_000, true],
    ['stamped with a text', String(NOW), false],
    ['without a stamp', undefined, false],
  ])('an entry %s', (_, timestamp, fresh) => {
    expect(isCacheFresh({ data: { 'en-US': [], 'he-IL': [] }, timestamp }, NOW)).toBe(fresh);
  });

  it('uses a fresh entry as stored and requests nothing', async () => {
    const data = { 'en-US': [entry('Cached')], 'he-IL': [] };
    localStorage.setItem(GALLERY_CACHE_KEY, JSON.stringify({ data, timestamp: NOW - 1000 }));
    await initializeGalleryPrompts();
    expect(fetchMock).not.toHaveBeenCalled();
    expect(getGalleryPrompts('en-US').map((p) => p.title)).toEqual(['Cached']);
    // An empty cached list still reads as the built-in one.
    expect(getGalleryPrompts('he-IL')).toBe(builtInGalleryPrompts['he-IL']);
  });

  it('counts an unreadable entry as absent and downloads both files', async () => {
    localStorage.setItem(GALLERY_CACHE_KEY, '{not json');
    serve({ 'en-US': reply(200, { galleryPrompts: [entry('E')] }), 'he-IL': reply(200, { galleryPrompts: [entry('H')] }) });
    await initializeGalleryPrompts();
    expect(fetchMock.mock.calls.map((c) => c[0])).toEqual([
      'https://site.test/tervox-ai-studio/prompts-en-US.json',
      'https://site.test/tervox-ai-studio/prompts-he-IL.json',
    ]);
    expect(console.error).toHaveBeenCalledWith('[ERROR] Error reading from prompts cache', expect.anything());
  });
});

describe('downloading', () => {
  it.each([
    ['a 404', reply(404, 'not found')],
    ['a refused request', new Error('url not allowed on the configured scope')],
    ['a body that is not JSON', reply(200, '<html>')],
    ['no galleryPrompts', reply(200, { prompts: [] })],
    ['galleryPrompts that is not a list', reply(200, { galleryPrompts: { a: 1 } })],
    ['an element that is not an object', reply(200, { galleryPrompts: [entry('ok'), 'text'] })],
    ['an empty list', reply(200, { galleryPrompts: [] })],
  ])('puts the built-in Hebrew list in for %s, keeps the English download and records no error', async (_, he) => {
    serve({ 'en-US': reply(200, { galleryPrompts: [entry('Remote')] }), 'he-IL': he });
    await initializeGalleryPrompts();
    expect(getGalleryPrompts('en-US').map((p) => p.title)).toEqual(['Remote']);
    expect(getGalleryPrompts('he-IL')).toEqual(builtInGalleryPrompts['he-IL']);
    expect(cached()).toEqual({ data: { 'en-US': [entry('Remote')], 'he-IL': builtInGalleryPrompts['he-IL'] }, timestamp: NOW });
    expect(getGalleryError()).toBeNull();
    expect(isGalleryInitialized()).toBe(true);
  });

  it.each([
    ['missing', {}],
    ['null', { category: null }],
    ['empty', { category: '' }],
  ])('names a %s category "General" and keeps the other members', async (_, change) => {
    const remote = { ...entry('X'), extra: 7, ...change };
    if (!('category' in change)) delete (remote as Record<string, unknown>).category;
    serve({ 'en-US': reply(200, { galleryPrompts: [remote] }), 'he-IL': reply(200, { galleryPrompts: [remote] }) });
    await initializeGalleryPrompts();
    for (const language of ['en-US', 'he-IL']) {
      expect(getGalleryPrompts(language)[0]).toMatchObject({ title: 'X', extra: 7, category: 'General' });
    }
  });

  it('falls back in both languages when nothing can be fetched, caches that and loads once', async () => {
    serve({ 'en-US': new Error('down'), 'he-IL': new Error('down') });
    await initializeGalleryPrompts();
    await initializeGalleryPrompts();
    expect(fetchMock).toHaveBeenCalledTimes(2);
    expect(cached().data).toEqual(builtInGalleryPrompts);
  });

  it.each([
    ['zh-CN', 'en-US'],
    ['', 'en-US'],
    ['fr', 'en-US'],
    ['he-IL', 'he-IL'],
  ])('reads the %s list as %s', async (tag, as) => {
    serve({ 'en-US': reply(200, { galleryPrompts: [entry('en')] }), 'he-IL': reply(200, { galleryPrompts: [entry('he')] }) });
    await initializeGalleryPrompts();
    expect(getGalleryPrompts(tag)[0].title).toBe(as === 'en-US' ? 'en' : 'he');
  });
});

describe('entries of the wrong shape', () => {
  it.each([
    ['an object title', { title: { text: 'x' } }],
    ['a number title', { title: 7 }],
    ['no title', { title: undefined }],
    ['a list content', { content: ['a'] }],
  ])('one with %s is left out, in the download and in the cache', async (_, change) => {
    const warn = vi.spyOn(console, 'warn');
    const bad = JSON.parse(JSON.stringify({ ...entry('Bad'), ...change }));
    serve({ 'en-US': reply(200, { galleryPrompts: [entry('A'), bad, entry('B')] }), 'he-IL': reply(200, { galleryPrompts: [entry('C')] }) });
    await initializeGalleryPrompts();
    expect(getGalleryPrompts('en-US').map((p) => p.title)).toEqual(['A', 'B']);
    expect(cached().data['en-US'].map((p: { title: string }) => p.title)).toEqual(['A', 'B']);
    expect(warn).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['no author', { author: undefined }],
    ['a null author', { author: null }],
    ['an object author', { author: { name: 'a' } }],
    ['no date', { createdAt: undefined }],
    ['a null date', { createdAt: null }],
    ['a number date', { createdAt: 20240119 }],
  ])('one with %s is kept exactly as received, in the list and in the cache', async (_, change) => {
    const odd = JSON.parse(JSON.stringify({ ...entry('Odd', { extra: 7 }), ...change }));
    serve({ 'en-US': reply(200, { galleryPrompts: [entry('A'), odd] }), 'he-IL': reply(200, { galleryPrompts: [entry('C')] }) });
    await initializeGalleryPrompts();
    expect(getGalleryPrompts('en-US')[1]).toStrictEqual(odd);
    expect(cached().data['en-US'][1]).toStrictEqual(odd);
  });

  it('a fresh cache written before the check loses its bad entries too', async () => {
    vi.spyOn(console, 'warn');
    localStorage.setItem(GALLERY_CACHE_KEY, JSON.stringify({ data: { 'en-US': [entry('A'), entry({ t: 1 } as never)], 'he-IL': [] }, timestamp: NOW }));
    await initializeGalleryPrompts();
    expect(fetchMock).not.toHaveBeenCalled();
    expect(getGalleryPrompts('en-US').map((p) => p.title)).toEqual(['A']);
  });

  it('keeps the first entries up to the count bound, and none over the byte bound', async () => {
    const warn = vi.spyOn(console, 'warn');
    const many = Array.from({ length: GALLERY_MAX_ENTRIES + 50 }, (_, i) => entry(`E${i}`));
    many.splice(1, 0, entry('Huge', { content: 'x'.repeat(GALLERY_MAX_ENTRY_BYTES) }));
    serve({ 'en-US': reply(200, { galleryPrompts: many }), 'he-IL': reply(200, { galleryPrompts: [entry('C')] }) });
    await initializeGalleryPrompts();
    const titles = getGalleryPrompts('en-US').map((p) => p.title);
    expect(titles).toHaveLength(GALLERY_MAX_ENTRIES);
    expect(titles.slice(0, 2)).toEqual(['E0', 'E1']);
    expect(titles).not.toContain('Huge');
    expect(warn.mock.calls[0][0]).toMatch(/1 over \d+ bytes, 50 past the first/);
  });
});

describe('the start-up', () => {
  it('returns before the download with the built-in gallery, and a late download still fills the cache', async () => {
    let answer!: () => void;
    fetchMock.mockImplementation(
      (url: string) =>
        new Promise((resolve) => {
          const language = /prompts-(.+)\.json$/.exec(url)![1];
          answer = () => resolve(reply(200, { galleryPrompts: [entry(`late ${language}`)] }));
          if (language === 'en-US') setTimeout(() => resolve(reply(200, { galleryPrompts: [entry('late en-US')] })), 80);
        }),
    );
    const heard = vi.fn();
    watchGallery(heard);
    initializeGalleryForStartup();
    expect(isGalleryLoading()).toBe(true);
    // The built-in gallery is read on first use; the page hears when it is there.
    expect(getGalleryPrompts('en-US')).toEqual([]);
    await vi.waitFor(() => expect(heard).toHaveBeenCalled());
    expect(getGalleryPrompts('en-US')).toEqual(builtInGalleryPrompts['en-US']);
    expect(localStorage.getItem(GALLERY_CACHE_KEY)).toBeNull();
    answer();
    await vi.waitFor(() => expect(isGalleryInitialized()).toBe(true));
    expect(cached().data['he-IL'][0].title).toBe('late he-IL');
    expect(getGalleryPrompts('en-US')[0].title).toBe('late en-US');
  });

  it('shows a stale cache entry meanwhile rather than the built-in gallery', async () => {
    const data = { 'en-US': [entry('Yesterday')], 'he-IL': [entry('אתמול')] };
    localStorage.setItem(GALLERY_CACHE_KEY, JSON.stringify({ data, timestamp: NOW - 2 * CACHE_LIFETIME_MS }));
    fetchMock.mockImplementation(() => new Promise(() => {}));
    initializeGalleryForStartup();
    expect(getGalleryPrompts('he-IL')[0].title).toBe('אתמול');
    expect(isGalleryInitialized()).toBe(false);
  });

  it('takes a fresh cache entry before it returns, with no download', () => {
    const data = { 'en-US': [entry('Today')], 'he-IL': [entry('היום')] };
    localStorage.setItem(GALLERY_CACHE_KEY, JSON.stringify({ data, timestamp: NOW - 1000 }));
    initializeGalleryForStartup();
    expect(getGalleryPrompts('en-US')[0].title).toBe('Today');
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
