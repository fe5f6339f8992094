// The prompt gallery of this window: from a cache entry shared by the
// windows while it is younger than a day, else downloaded per language from
// the maker's site, with the built-in gallery for every language that
// cannot be had. The built-in gallery is a file of its own, read only when
// a fallback needs it: most starts never do.
import { fetch } from '../platform/http';
import { serviceAddresses } from '../platform/settings';
import { logger } from '../shell/common/logger';
import { checkList, droppedSummary, type Dropped } from '../shell/common/outsideData';
import { isObject } from '../i18n/tree';

export interface GalleryPrompt {
  title: string;
  content: string;
  category: string;
  /** As received: a text in every file this program knows, but not checked. */
  author?: unknown;
  createdAt?: unknown;
  [member: string]: unknown;
}

export const GALLERY_LANGUAGES = ['en-US', 'he-IL'] as const;
export type GalleryLanguage = (typeof GALLERY_LANGUAGES)[number];
export type Gallery = Record<GalleryLanguage, GalleryPrompt[]>;

export const GALLERY_CACHE_KEY = 'gallery_prompts_cache';
export const CACHE_LIFETIME_MS = 86_400_000;
export const GALLERY_ERROR = 'Failed to initialize gallery prompts';
/** Bounds on a downloaded gallery, settings of the build: entries kept per language, and the bytes of one entry. */
const bound = (setting: string | undefined, fallback: number) => {
  const n = Number(setting);
  return Number.isInteger(n) && n > 0 ? n : fallback;
};
export const GALLERY_MAX_ENTRIES = bound(import.meta.env.VITE_GALLERY_MAX_ENTRIES, 1000);
export const GALLERY_MAX_ENTRY_BYTES = bound(import.meta.env.VITE_GALLERY_MAX_ENTRY_BYTES, 16_384);

let builtIn: Gallery | null = null;
let builtInLoad: Promise<Gallery> | null = null;

/** The built-in gallery, read once on first use. */
export function loadBuiltInGallery(): Promise<Gallery> {
  builtInLoad ??= Promise.all([import('./data/gallery.en-US.json'), import('./data/gallery.he-IL.json')]).then(
    ([en, he]) => (builtIn = { 'en-US': en.default as GalleryPrompt[], 'he-IL': he.default as GalleryPrompt[] }),
  );
  return builtInLoad;
}

/** Where the gallery files of the maker's site live. */
export const galleryBaseUrl = (): string => `${serviceAddresses().gallerySiteUrl}/tervox-ai-studio`;
export const galleryFileUrl = (language: string): string => `${galleryBaseUrl()}/prompts-${language}.json`;

let loadedGallery: Gallery = { 'en-US': [], 'he-IL': [] };
let initialized = false;
let loading = false;
let errorText: string | null = null;
const watchers = new Set<() => void>();


export interface GalleryCache {
  data: Gallery;
  timestamp: number;
}

/** The cache entry, its lists held to the rules of a download: a cache written before them keeps no bad entry. */
export function readGalleryCache(): GalleryCache | null {
  let entry: unknown;
  try {
    const text = localStorage.getItem(GALLERY_CACHE_KEY);
    if (text === null) return null;
    entry = JSON.parse(text);
  } catch (e) {
    logger.error('Error reading from prompts cache', e);
    return null;
  }
  if (!isObject(entry) || !isObject(entry.data)) return entry as GalleryCache;
  const data: Record<string, unknown> = { ...entry.data };
  for (const language of GALLERY_LANGUAGES) {
    const list = data[language];
    if (!Array.isArray(list)) continue;
    try {
      data[language] = checkedEntries(list, language, 'cached');
    } catch (e) {
      logger.error('Error reading from prompts cache', e);
      data[language] = [];
    }
  }
  return { ...entry, data } as GalleryCache;
}

export function writeGalleryCache(data: Gallery): void {
  try {
    localStorage.setItem(GALLERY_CACHE_KEY, JSON.stringify({ data, timestamp: Date.now() }));
    logger.debug('Saved gallery prompts to cache');
  } catch (e) {
    logger.error('Error saving to prompts cache', e);
  }
}

/** A cache entry is used while it is younger than a day; one with no gallery object is not. */
export function isCacheFresh(entry: unknown, now = Date.now()): entry is GalleryCache {
  if (!isObject(entry) || !isObject(entry.data)) return false;
  const { timestamp } = entry;
  return typeof timestamp === 'number' && now - timestamp < CACHE_LIFETIME_MS;
}

const ENTRY_SAMPLE = { title: '', content: '' };
const ENTRY_RULES = { required: { 'entry[]': ['title', 'content'] } };
const byteLength = (text: string) => new TextEncoder().encode(text).length;
const LOGGED_DROPS = 5;

/** A text member, or the empty text when it is missing, null or of another kind. */
const textOr = (value: unknown, fallback: string) => (typeof value === 'string' ? value : fallback);

/**
 * A language's entries as the page may show them: an element that is not an
 * object fails the list; an entry with a title or text that is no text, or
 * more than the byte bound, is left out; past the count bound the rest is
 * left out. What was left out is logged once. A category that is missing or
 * no text reads "General"; every other member stays as received (the card
 * shows the default author where the author is no text).
 */
function checkedEntries(list: unknown[], language: string, source: string): GalleryPrompt[] {
  const kept: GalleryPrompt[] = [];
  const dropped: Dropped[] = [];
  let oversized = 0;
  let i = 0;
  for (; i < list.length && kept.length < GALLERY_MAX_ENTRIES; i += 1) {
    const entry = list[i];
    if (!isObject(entry)) throw new Error(`entry ${i} of ${language} is not an object`);
    const [checked] = checkList([entry], ENTRY_SAMPLE, 'entry', dropped, ENTRY_RULES) as Array<Record<string, unknown>>;
    if (!checked) {
      dropped[dropped.length - 1].path = `entry ${i}`;
      continue;
    }
    if (byteLength(JSON.stringify(checked)) > GALLERY_MAX_ENTRY_BYTES) {
      oversized += 1;
      continue;
    }
    const category = textOr(checked.category, '') || 'General';
    kept.push({ ...checked, category } as GalleryPrompt);
  }
  const over = list.length - i;
  if (dropped.length + oversized + over > 0) {
    logger.warn(
      `Gallery prompts of ${language} (${source}): left out ${dropped.length} of the wrong kind, ${oversized} over ${GALLERY_MAX_ENTRY_BYTES} bytes, ${over} past the first ${GALLERY_MAX_ENTRIES}`,
      droppedSummary(dropped.slice(0, LOGGED_DROPS)),
    );
  }
  return kept;
}

/** One language's list from a file's parsed body; throws when the shape is wrong. */
export function galleryListOf(body: unknown, language: string): GalleryPrompt[] {
  const list = isObject(body) ? body.galleryPrompts : undefined;
  if (!Array.isArray(list)) throw new Error(`galleryPrompts of ${language} is not a list`);
  return checkedEntries(list, language, 'downloaded');
}

async function fetchLanguage(language: GalleryLanguage): Promise<GalleryPrompt[]> {
  try {
    const url = galleryFileUrl(language);
    logger.info(`Fetching gallery prompts from ${url}`);
    const response = await fetch(url, { method: 'GET' });
    if (response.status < 200 || response.status > 299) {
      throw new Error(`Failed to fetch prompts for ${language}: ${response.status}`);
    }
    const body: unknown = JSON.parse(await response.text());
    const list = galleryListOf(body, language);
    // The count, not the body: a huge file must not be kept alive by the console.
    logger.info(`Successfully fetched gallery prompts for ${language}:`, { entries: list.length });
    return list;
  } catch (e) {
    logger.error(`Error fetching gallery prompts for ${language}`, e);
    return (await loadBuiltInGallery())[language];
  }
}

const hasEntries = (list: unknown): list is GalleryPrompt[] => Array.isArray(list) && list.length > 0;

const entryCounts = (gallery: Gallery) =>
  Object.fromEntries(GALLERY_LANGUAGES.map((language) => [language, Array.isArray(gallery[language]) ? gallery[language].length : 0]));

function changed(): void {
  for (const watch of [...watchers]) watch();
}

async function load(): Promise<void> {
  try {
    const cached = readGalleryCache();
    if (cached && isCacheFresh(cached)) {
      loadedGallery = cached.data;
      // A language the entry holds nothing for reads as built in.
      if (!GALLERY_LANGUAGES.every((language) => hasEntries(loadedGallery[language]))) await loadBuiltInGallery();
      initialized = true;
      logger.info('Using cached gallery prompts:', entryCounts(cached.data));
      logger.debug('Using cached gallery prompts');
      return;
    }
    // Both files at once; the results are combined in the languages' order.
    const results = await Promise.all(GALLERY_LANGUAGES.map(fetchLanguage));
    const fallback = results.every(hasEntries) ? null : await loadBuiltInGallery();
    const next = {} as Gallery;
    GALLERY_LANGUAGES.forEach((language, i) => {
      next[language] = hasEntries(results[i]) ? results[i] : fallback![language];
    });
    loadedGallery = next;
    logger.info('Saving gallery prompts to cache:', entryCounts(loadedGallery));
    writeGalleryCache(loadedGallery);
    initialized = true;
  } catch (e) {
    logger.error('Error initializing gallery prompts', e);
    errorText = GALLERY_ERROR;
    const fallback = await loadBuiltInGallery();
    loadedGallery = { 'en-US': fallback['en-US'], 'he-IL': fallback['he-IL'] };
    initialized = true;
  } finally {
    loading = false;
    changed();
  }
}

/** Loads the gallery once per window; never fails. A call during a load returns at once. */
export async function initializeGalleryPrompts(): Promise<void> {
  if (initialized || loading) return;
  loading = true;
  await load();
}

/**
 * The start-up's part: the load begins and the window draws at once. A
 * fresh cache entry is taken before this returns; otherwise a stale entry
 * stands in, or else the built-in gallery, until the download ends and the
 * watchers bring its lists to the page.
 */
export function initializeGalleryForStartup(): void {
  void initializeGalleryPrompts();
  if (initialized) return;
  const stale = readGalleryCache();
  if (isObject(stale) && isObject(stale.data)) {
    loadedGallery = stale.data as Gallery;
    changed();
  }
}

/**
 * The loaded list of a language; any other tag reads as English, a missing
 * or empty list as built in. Before the built-in gallery is read that is an
 * empty list: the read begins, and the watchers hear when it ends.
 */
export function getGalleryPrompts(language: string): GalleryPrompt[] {
  const tag: GalleryLanguage = language === 'he-IL' ? 'he-IL' : 'en-US';
  const list = (loadedGallery as Partial<Gallery>)[tag];
  if (hasEntries(list)) return list;
  if (builtIn) return builtIn[tag];
  void loadBuiltInGallery().then(changed);
  return [];
}

/** Whether the lists are still to come: the download, or the built-in gallery it falls back to. */
export const isGalleryLoading = (): boolean => loading || (builtInLoad !== null && builtIn === null);
export const isGalleryInitialized = (): boolean => initialized;
export const getGalleryError = (): string | null => errorText;

/** Calls `watch` whenever the lists change (a load ends late); answers the stop function. */
export function watchGallery(watch: () => void): () => void {
  watchers.add(watch);
  return () => watchers.delete(watch);
}

/** For tests: the state of a freshly loaded page. */
export function resetGallerySource(): void {
  loadedGallery = { 'en-US': [], 'he-IL': [] };
  initialized = false;
  loading = false;
  errorText = null;
  builtIn = null;
  builtInLoad = null;
  watchers.clear();
}
