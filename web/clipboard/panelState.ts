// The clipboard panel's state and the work that is not about one list row:
// new entries, loading the first page and the quick-paste keys.
import { createContext, useContext } from 'react';
import { proxy, ref } from 'valtio';
import { formatDate, logger } from '../shell/common/logger';
import { clipboardStore } from './clipboardStore';
import { ensureHistoryIndexes, executeSql } from './historyDb';
import { filterConditions, listedEntry, selectHistory, storedWithValue } from './historyListing';
import { fitRow, insertHistory, newId, updateHistory } from './historyWrites';
import { imageFilePath, trimHistory } from './historyImages';
import type { HistoryEntry } from './rowCheck';
import type { EntryGroup } from './entry';
import { recognizeImage, type ReadEntry } from './read';
import { failureOutlook } from './historyHealth';

export const HISTORY_LIMIT = 1000;

/** Answers whether it acted on the event. */
export type BusListener = (name: string) => boolean;
export interface EventBus {
  /** Answers whether any listener acted on it. */
  emit(name: string): boolean;
  subscribe(listener: BusListener): () => void;
}

export function createEventBus(): EventBus {
  const listeners = new Set<BusListener>();
  return {
    emit(name) {
      let acted = false;
      for (const l of [...listeners]) acted = l(name) || acted;
      return acted;
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export interface PanelState {
  list: HistoryEntry[];
  quickPasteKeys: string[];
  view: 'agent' | 'clipboard';
  currentPage: number;
  pageSize: number;
  /** Rows matching the filters at the last load; only logged. */
  totalItems: number;
  loading: boolean;
  $eventBus?: EventBus;
  search?: string;
  group?: EntryGroup;
  favorite?: boolean;
  activeId?: string;
  eventBusId?: string;
  /** The last copy could not be written to the history; cleared by the next one that is. */
  historyWriteFailed?: boolean;
}

export const initialPanelState: PanelState = {
  list: [],
  quickPasteKeys: [],
  view: 'agent',
  currentPage: 1,
  pageSize: 50,
  totalItems: 0,
  loading: false,
};

export function createPanelState(): PanelState {
  const state = proxy<PanelState>({ ...initialPanelState, list: [], quickPasteKeys: [] });
  state.$eventBus = ref(createEventBus());
  return state;
}

/**
 * The list holds its entries by reference, unwrapped: a load of 50 rows is
 * not made observable and copied field by field for every keystroke. The
 * list itself is observed, so an entry changes by being replaced.
 */
export function updateEntry(state: PanelState, id: string, fields: Partial<HistoryEntry>): HistoryEntry | undefined {
  // A new copy's card still waiting to go on the list.
  const fresh = freshTops.get(state);
  const waiting = fresh?.findIndex((e) => e.id === id) ?? -1;
  if (fresh && waiting >= 0) return (fresh[waiting] = ref({ ...fresh[waiting], ...fields }));
  const index = state.list.findIndex((e) => e.id === id);
  if (index < 0) return undefined;
  const changed = ref({ ...state.list[index], ...fields });
  state.list[index] = changed;
  return changed;
}

export function removeEntry(state: PanelState, id: string): void {
  takeOut(state, id);
  if (state.activeId === id) state.activeId = state.list[0]?.id;
}

// The entries that go on top in one turn are put on the list together: an
// unshift moves every entry of the observed list, so a window of copies put
// on one at a time cost as many moves as the list is long for each (a
// drained burst of a thousand spent seconds there). Oldest first.
const freshTops = new WeakMap<PanelState, HistoryEntry[]>();
// New copies whose rows are still being written. Their cards wait (and the
// cards after them, which keep their order) until the rows are in: a card
// rendered while its insert was on its way held the page's main thread, and
// the insert's answer waited behind it.
const unwritten = new WeakMap<PanelState, number>();
const flushing = new WeakSet<PanelState>();

/** `writing`: the entry is a new copy whose row is not written yet; `written` lets it go on. */
function onTop(state: PanelState, entry: HistoryEntry, writing = false): void {
  let fresh = freshTops.get(state);
  if (!fresh) freshTops.set(state, (fresh = []));
  fresh.push(entry);
  if (writing) unwritten.set(state, (unwritten.get(state) ?? 0) + 1);
  else if (!unwritten.has(state) && !flushing.has(state)) {
    flushing.add(state);
    queueMicrotask(() => {
      flushing.delete(state);
      if (!unwritten.has(state)) putOnTop(state);
    });
  }
}

/** A new copy's row is written, or failed: once none is left, the waiting cards go on. */
function written(state: PanelState): void {
  const left = (unwritten.get(state) ?? 1) - 1;
  if (left > 0) {
    unwritten.set(state, left);
    return;
  }
  unwritten.delete(state);
  putOnTop(state);
}

/** This turn's new entries go on the list now. */
function putOnTop(state: PanelState): void {
  const fresh = freshTops.get(state);
  freshTops.delete(state);
  if (fresh && fresh.length > 0) state.list.unshift(...fresh.reverse());
}

/** The first listed entry that `test` accepts, this turn's new ones (newest first) before the list's. */
function findListed(state: PanelState, test: (e: HistoryEntry) => boolean): HistoryEntry | undefined {
  const fresh = freshTops.get(state) ?? [];
  for (let i = fresh.length - 1; i >= 0; i -= 1) if (test(fresh[i])) return fresh[i];
  return state.list.find(test);
}

const topListed = (state: PanelState): HistoryEntry | undefined => freshTops.get(state)?.at(-1) ?? state.list[0];

function takeOut(state: PanelState, id: string): void {
  const fresh = freshTops.get(state);
  const at = fresh?.findIndex((e) => e.id === id) ?? -1;
  if (fresh && at >= 0) {
    fresh.splice(at, 1);
    return;
  }
  const index = state.list.findIndex((e) => e.id === id);
  if (index >= 0) state.list.splice(index, 1);
}

export interface PanelContextValue {
  state: PanelState;
  getList?: (options?: { activateFirst?: boolean }) => Promise<void>;
  setView?: (view: 'agent' | 'clipboard') => void;
}

export const PanelContext = createContext<PanelContextValue>({ state: initialPanelState });
export const usePanel = () => useContext(PanelContext);

/** What became of a new entry: the stored row's id and its insert. */
export interface StoredEntry {
  id: string;
  stored: Promise<void>;
}

/** Listed entries whose start is the new value's: only the stored row tells whether they are it. */
function unsettled(state: PanelState, entry: ReadEntry, known: Map<string, boolean>): string[] {
  const ids: string[] = [];
  const test = (e: HistoryEntry) => {
    if (e.partial && e.type === entry.type && !known.has(e.id) && entry.value.startsWith(e.value)) ids.push(e.id);
    return false;
  };
  findListed(state, test);
  return ids;
}

// A new entry that waits for a stored value holds back the ones after it,
// so rows are still made in the order of the copies.
const intakes = new WeakMap<PanelState, Promise<unknown>>();

/**
 * Puts a read clipboard entry into the history: repeats of loaded entries are
 * dropped or, with automatic re-sorting, moved to the top; anything else is
 * stored, an image at once, its recognised text filled in when recognition
 * ends. The database writes are not waited for. A listed entry that holds
 * only the start of a long text is compared by its stored value, which is
 * read first; otherwise all of this happens before the call returns.
 */
export function handleNewEntry(state: PanelState, read: ReadEntry, now = new Date()): Promise<StoredEntry | undefined> {
  const entry = fitRow(read);
  const before = intakes.get(state);
  if (!before && unsettled(state, entry, new Map()).length === 0) {
    return Promise.resolve(keepEntry(state, entry, now, new Map()));
  }
  const done = (async () => {
    await before;
    // The list may change while a value is read: a reload brings other entries.
    const known = new Map<string, boolean>();
    for (let ids = unsettled(state, entry, known); ids.length > 0; ids = unsettled(state, entry, known)) {
      const same = await storedWithValue(ids, entry.whole ?? entry.value).catch((error: unknown) => {
        logger.error('Error reading a stored clipboard entry to compare:', error);
        return new Set<string>();
      });
      for (const id of ids) known.set(id, same.has(id));
    }
    return keepEntry(state, entry, now, known);
  })();
  const settled = done.catch(() => undefined);
  intakes.set(state, settled);
  void settled.then(() => {
    if (intakes.get(state) === settled) intakes.delete(state);
  });
  return done;
}

/** `known`: of listed partial entries, whether their stored value is the new one. */
function keepEntry(state: PanelState, entry: ReadEntry, now: Date, known: Map<string, boolean>): StoredEntry | undefined {
  const same = (e: HistoryEntry) => e.type === entry.type && (e.partial ? known.get(e.id) === true : e.value === entry.value);
  const top = topListed(state);
  if (top && same(top)) return undefined;
  const found = findListed(state, same);
  const createTime = formatDate(now);
  if (found) {
    if (!clipboardStore.content.autoSort) return undefined;
    takeOut(state, found.id);
    onTop(state, ref({ ...found, createTime }));
    void updateHistory('history', { id: found.id, createTime });
    return undefined;
  }
  const { whole, ...read } = entry;
  const created = { ...read, createTime, id: newId(), favorite: false } as HistoryEntry;
  // The insert goes out before the list changes, and the card goes on once
  // the row is in (see `unwritten`).
  const inserting = insertHistory('history', { ...created, whole });
  const shown = showsNewCopy(state, created);
  if (shown) onTop(state, ref(listedEntry({ ...created })), true);
  // Settles once the card is on the list, or is gone.
  const stored = inserting.then(
    () => {
      if (state.historyWriteFailed) state.historyWriteFailed = false;
      if (shown) written(state);
    },
    (error: unknown) => {
      // A copy that is not kept must not look kept: its card never goes on,
      // and the user is told until a later copy is written. One that can
      // never be written is told of as given up, and says nothing of the next.
      logger.error('Error saving a clipboard entry to the history:', error);
      removeEntry(state, created.id);
      if (failureOutlook(error, 'write') !== 'never') state.historyWriteFailed = true;
      if (shown) written(state);
      throw error;
    },
  );
  // Told above; a caller that awaits it still hears of the failure.
  stored.catch(() => undefined);
  scheduleTrim();
  if (created.type === 'image') void fillImageSearch(state, created, stored);
  return { id: created.id, stored };
}

// One recognition per image file at a time; entries of the same file share it.
const recognitions = new Map<string, Promise<string>>();

/** Recognises the text of an image entry's file and stores it as its search text. */
export async function fillImageSearch(state: PanelState, entry: HistoryEntry, stored: Promise<void>): Promise<void> {
  if (!clipboardStore.content.ocr) return;
  const path = imageFilePath(entry.value);
  if (!path) return;
  let running = recognitions.get(path);
  if (!running) {
    running = recognizeImage(path).finally(() => recognitions.delete(path));
    recognitions.set(path, running);
  }
  const search = await running;
  if (!search) return;
  // The row must exist before it can be updated; a failed insert is told elsewhere.
  if (!(await stored.then(() => true, () => false))) return;
  await updateHistory('history', { id: entry.id, search });
  updateEntry(state, entry.id, { search });
}

/** How long after the last new entry the table is trimmed back to the limit. */
export const TRIM_DELAY_MS = 2000;
let trimTimer: ReturnType<typeof setTimeout> | undefined;

// Inserts trim the table, so list loads need no count; once after a burst
// rather than after every copy, which would add statements to each one.
function scheduleTrim(): void {
  clearTimeout(trimTimer);
  trimTimer = setTimeout(() => {
    trimHistory(HISTORY_LIMIT, true).catch((error) => logger.error('Error trimming clipboard history:', error));
  }, TRIM_DELAY_MS);
}

/**
 * Whether a new copy goes on top of the list: in its own group's view, or
 * with no group and favourites-only off. A search does not hide it, so the
 * user sees the copy just made while searching.
 */
export function showsNewCopy(state: Pick<PanelState, 'group' | 'favorite'>, entry: HistoryEntry): boolean {
  return state.group ? state.group === entry.group : !state.favorite;
}

// Resolved when the panel's first list load has ended, loaded or not: the
// copies taken up before it would not know the newest entry to tell repeats by.
const firstLoads = new WeakMap<PanelState, { done: Promise<void>; resolve: () => void }>();
function firstLoadOf(state: PanelState) {
  let entry = firstLoads.get(state);
  if (!entry) {
    let resolve = () => {};
    const done = new Promise<void>((r) => (resolve = r));
    entry = { done, resolve };
    firstLoads.set(state, entry);
  }
  return entry;
}
export const firstListLoad = (state: PanelState): Promise<void> => firstLoadOf(state).done;

/** When a change was copied: the listener's time, which a copy taken up late keeps. */
export const copiedAt = (change: { time?: number }): Date =>
  typeof change.time === 'number' && Number.isFinite(change.time) && change.time > 0 ? new Date(change.time) : new Date();

let latestLoad = 0;
let lastLoad: { group?: EntryGroup; favorite?: boolean; search?: string } | null = null;

/** Index check and retention before a load. */
async function prepareHistory(): Promise<void> {
  await ensureHistoryIndexes();
  const rows = await executeSql('SELECT COUNT(*) as total FROM history;');
  const count = Number(rows?.[0]?.total ?? 0);
  if (count > HISTORY_LIMIT) {
    logger.debug(`Large clipboard history detected (${count} items). Cleaning up old entries...`);
    const deleted = await trimHistory(HISTORY_LIMIT, true);
    logger.debug(`Deleted ${deleted} old clipboard history entries`);
  }
}

/** The rows the filters match; the search is the list's own (literal, through the index). */
export async function countHistory(filters: Record<string, unknown>): Promise<number> {
  const { conditions, values } = filterConditions(filters);
  const where = conditions.length ? ` WHERE ${conditions.join(' AND ')}` : '';
  const rows = await executeSql(`SELECT COUNT(id) as total FROM history INDEXED BY idx_history_createTime${where}`, values);
  return Number(rows?.[0]?.total ?? 0);
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** `activateFirst`: the first loaded entry becomes the active one, in the same change as the list. */
export async function getList(state: PanelState, { activateFirst = false } = {}): Promise<void> {
  const { group, search, favorite } = state;
  const started = performance.now();
  const load = ++latestLoad;
  // A copy taken before the load began is one of the entries shown before it.
  putOnTop(state);
  const shownBefore = new Set(state.list.map((e) => e.id));
  state.loading = true;
  try {
    // A keystroke in the search field only reads a page: inserts trim after
    // themselves, so retention waits for the next load of another kind.
    const typed = lastLoad && lastLoad.group === group && lastLoad.favorite === favorite && lastLoad.search !== search;
    lastLoad = { group, favorite, search };
    if (state.currentPage === 1 && !typed) await prepareHistory();
    const filters: Record<string, unknown> = {};
    if (group) filters.group = group;
    if (search) filters.search = search;
    if (favorite) filters.favorite = true;
    const offset = (state.currentPage - 1) * state.pageSize;
    logger.debug(`Fetching clipboard history page ${state.currentPage}, offset: ${offset}, limit: ${state.pageSize}`);
    const list = await selectHistory('history', { ...filters, limit: Math.min(state.pageSize, 100), offset });
    // Overlapping loads: the one started last decides what is shown.
    if (load === latestLoad) {
      // Copies that arrived while the page was read may not be in it yet:
      // keep them on top rather than hide them until the next load.
      const loaded = new Set(list.map((e) => e.id));
      const arrived = state.list.filter(
        (e) => !shownBefore.has(e.id) && !loaded.has(e.id) && showsNewCopy({ group, favorite }, e),
      );
      state.list = [...arrived, ...list.map((e) => ref(e))];
      if (activateFirst) state.activeId = state.list[0]?.id;
    }
    // The count is only logged: it is asked for once the page is in, so the
    // page never waits for it (sent together, the two statements take turns
    // on one connection), and a failing count must not empty the list. A
    // task later, so that the list renders the page first.
    const counted = nextTask()
      .then(() => countHistory(filters))
      .then(
        (total) => {
          if (load === latestLoad) state.totalItems = total;
          if (total > 500) logger.debug(`Large clipboard history detected (${total} items). Using optimized rendering.`);
        },
        (error: unknown) => logger.error('Error counting clipboard history:', error),
      );
    await counted;
  } catch (error) {
    logger.error('Error fetching clipboard history:', error);
    if (load === latestLoad) {
      state.list = [];
      if (activateFirst) state.activeId = undefined;
    }
  } finally {
    state.loading = false;
    firstLoadOf(state).resolve();
    logger.debug(`Clipboard history fetch completed in ${(performance.now() - started).toFixed(2)}ms`);
  }
}

export function quickPasteKeysFor(enable: boolean, value: string): string[] {
  if (!enable) return [];
  return Array.from({ length: 9 }, (_, i) => `${value}+${i + 1}`);
}

/** The entry a quick-paste shortcut names: its last character is the place. */
export function quickPasteEntry(list: HistoryEntry[], shortcut: string): HistoryEntry | undefined {
  const n = Number(shortcut.slice(-1));
  return Number.isInteger(n) && n >= 1 ? list[n - 1] : undefined;
}
