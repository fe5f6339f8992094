// What one panel takes in: each new copy's card, put on the list at once,
// the row written behind it, and the loads of the list, which must lose no
// card whose row is still on its way. One per panel, held by its state.
import { ref } from 'valtio';
import { formatDate, logger } from '../shell/common/logger';
import type { HeldText } from '../platform/core';
import { clipboardStore } from './clipboardStore';
import { ensureHistoryIndexes } from './historyDb';
import { countHistory, listedEntry, selectHistory, storedWithValue } from './historyListing';
import { fitRow, insertHistory, newId, updateHistory } from './historyWrites';
import { deleteHistory, imageFilePath, keepHistoryWithin, trimHistory } from './historyImages';
import { failureOutlook } from './historyHealth';
import { matchesSearch } from './historySearch';
import type { HistoryEntry } from './rowCheck';
import type { EntryGroup } from './entry';
import { recognizeImage, type ReadEntry } from './read';
import type { TakenChange } from './watcher';

export const HISTORY_LIMIT = 1000;

/** How long after the last written copy the table is trimmed back to the limit. */
export const TRIM_DELAY_MS = 2000;

/** The list's state as the intake reads and writes it. */
export interface IntakeState {
  list: HistoryEntry[];
  group?: EntryGroup;
  favorite?: boolean;
  search?: string;
  activeId?: string;
  currentPage: number;
  pageSize: number;
  totalItems: number;
  loading: boolean;
  /** A copy's row could not be written and waits; cleared by the next one that is. */
  historyWriteFailed?: boolean;
}

/** A new copy taken in: its card is listed, its row still to write. */
export interface NewRow extends TakenChange {
  id: string;
  /** Settles once the row is written (true), or given up or deleted before (false). */
  written: Promise<boolean>;
}

/** A new copy whose row is not written yet. */
interface UnwrittenRow {
  /** What the insert writes: the copy whole, with what was changed on its card since. */
  row: HistoryEntry & { whole?: HeldText };
  /** Fields changed on the card while an insert was on its way: written once it is in. */
  changed: Partial<HistoryEntry>;
  /** The card as listed; kept here too while a filter hides it. */
  listed: HistoryEntry;
  removed: boolean;
  settle: (written: boolean) => void;
  /** Its first try, begun when it was taken in; the first write() waits for it. */
  early?: Promise<void>;
}

type LoadFilters = Pick<IntakeState, 'group' | 'favorite' | 'search'>;

/**
 * Whether a new copy goes on top of the list: in its own group's view, or
 * with no group and favourites-only off. A search does not hide it, so the
 * user sees the copy just made while searching.
 */
export function showsNewCopy(state: Pick<IntakeState, 'group' | 'favorite'>, entry: Pick<HistoryEntry, 'group'>): boolean {
  return state.group ? state.group === entry.group : !state.favorite;
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** Whether a listed partial entry is the copy `entry`, told without the stored row; undefined when only the row tells. */
function sameUnwritten(listed: HistoryEntry, entry: ReadEntry): boolean | undefined {
  const held = listed.unwritten?.value;
  if (held === undefined) return undefined;
  const value = entry.whole ?? entry.value;
  if (typeof held === 'string' || typeof value === 'string') return held === value;
  // Two tokens of one text have equal members.
  return held.length === value.length && held.digest === value.digest;
}

export class PanelIntake {
  // The cards that go on top in one turn go on together: an unshift moves
  // every entry of the observed list, so a window of copies put on one at a
  // time cost as many moves as the list is long for each (a drained burst of
  // a thousand spent seconds there). Oldest first.
  private fresh: HistoryEntry[] = [];
  private flushQueued = false;
  /** Holds on the new cards: while any is kept, they wait to go on the list together. */
  private holds = 0;
  private readonly unwritten = new Map<string, UnwrittenRow>();
  // A new entry that waits for a stored value holds back the ones after it,
  // so cards and rows still come in the order of the copies.
  private chain: Promise<unknown> | undefined;
  private latestLoad = 0;
  private lastLoad: LoadFilters | null = null;
  private loadedOnce = () => {};
  /** Settles when the first list load has ended, loaded or not: repeats are told by its entries. */
  readonly firstLoad = new Promise<void>((resolve) => (this.loadedOnce = resolve));
  private trimTimer: ReturnType<typeof setTimeout> | undefined;
  // One recognition per image file at a time; entries of the same file share it.
  private readonly recognitions = new Map<string, Promise<string>>();

  constructor(private readonly state: IntakeState) {}

  /** How many new copies' rows are not written yet. */
  get unwrittenCount(): number {
    return this.unwritten.size;
  }

  /** Changes a listed entry; a card still to go on, or one whose row is on its way, keeps the change too. */
  update(id: string, fields: Partial<HistoryEntry>): HistoryEntry | undefined {
    const pending = this.unwritten.get(id);
    if (pending) {
      Object.assign(pending.row, fields);
      Object.assign(pending.changed, fields);
    }
    const waiting = this.fresh.findIndex((e) => e.id === id);
    if (waiting >= 0) return this.relisted(id, (this.fresh[waiting] = ref({ ...this.fresh[waiting], ...fields })));
    const { list } = this.state;
    const index = list.findIndex((e) => e.id === id);
    if (index < 0) {
      // A card a filter hides keeps the change for when it shows.
      if (pending) pending.listed = ref({ ...pending.listed, ...fields });
      return undefined;
    }
    return this.relisted(id, (list[index] = ref({ ...list[index], ...fields })));
  }

  private relisted(id: string, entry: HistoryEntry): HistoryEntry {
    const pending = this.unwritten.get(id);
    if (pending) pending.listed = entry;
    return entry;
  }

  /** Takes an entry off the list; a copy whose row is on its way is then not kept. */
  remove(id: string): void {
    const pending = this.unwritten.get(id);
    if (pending) pending.removed = true;
    const at = this.fresh.findIndex((e) => e.id === id);
    if (at >= 0) {
      this.fresh.splice(at, 1);
      return;
    }
    const { list } = this.state;
    for (let i = list.length - 1; i >= 0; i -= 1) if (list[i].id === id) list.splice(i, 1);
  }

  /**
   * Holds the new cards until the returned release: copies taken one after
   * another in one task go on the list in one insertion, where each
   * insertion into the observed list moves every entry after it (some 4 ms
   * a copy at a thousand entries). What is held counts as listed for
   * repeats, changes and removals meanwhile.
   */
  holdCards(): () => void {
    this.holds += 1;
    let released = false;
    return () => {
      if (released) return;
      released = true;
      this.holds -= 1;
      if (this.holds === 0) this.putOnTop();
    };
  }

  private onTop(entry: HistoryEntry): void {
    this.fresh.push(entry);
    if (this.flushQueued || this.holds > 0) return;
    this.flushQueued = true;
    queueMicrotask(() => {
      this.flushQueued = false;
      this.putOnTop();
    });
  }

  /** This turn's new cards go on the list now. */
  private putOnTop(): void {
    if (this.holds > 0) return;
    const fresh = this.fresh;
    this.fresh = [];
    if (fresh.length > 0) this.state.list.unshift(...fresh.reverse());
  }

  /** The first listed entry that `test` accepts, this turn's new ones (newest first) before the list's. */
  private findListed(test: (e: HistoryEntry) => boolean): HistoryEntry | undefined {
    for (let i = this.fresh.length - 1; i >= 0; i -= 1) if (test(this.fresh[i])) return this.fresh[i];
    return this.state.list.find(test);
  }

  private topListed(): HistoryEntry | undefined {
    return this.fresh.at(-1) ?? this.state.list[0];
  }

  /** Listed entries whose start is the new value's: only the stored row tells whether they are it. */
  private unsettled(entry: ReadEntry, known: Map<string, boolean>): string[] {
    const ids: string[] = [];
    this.findListed((e) => {
      if (!e.partial || e.type !== entry.type || known.has(e.id) || !entry.value.startsWith(e.value)) return false;
      const same = sameUnwritten(e, entry);
      if (same === undefined) ids.push(e.id);
      else known.set(e.id, same);
      return false;
    });
    return ids;
  }

  /**
   * Takes a read clipboard entry in: a repeat of a listed entry is dropped
   * or, with automatic re-sorting, moved to the top; anything else is a new
   * copy, whose card goes on the list at once and whose row the answer
   * writes (its first try begun already when no other row is on its way:
   * the answer's first write waits for that one). A listed entry that holds only the start of a long text is
   * compared by its stored value, which is read first; otherwise all of this
   * happens before the call returns.
   */
  take(read: ReadEntry, now = new Date()): Promise<NewRow | undefined> {
    const entry = fitRow(read);
    const before = this.chain;
    const known = new Map<string, boolean>();
    if (!before && this.unsettled(entry, known).length === 0) return Promise.resolve(this.keep(entry, now, known));
    const done = (async () => {
      await before;
      // The list may change while a value is read: a reload brings other entries.
      for (let ids = this.unsettled(entry, known); ids.length > 0; ids = this.unsettled(entry, known)) {
        const same = await storedWithValue(ids, entry.whole ?? entry.value).catch((error: unknown) => {
          logger.error('Error reading a stored clipboard entry to compare:', error);
          return new Set<string>();
        });
        for (const id of ids) known.set(id, same.has(id));
      }
      return this.keep(entry, now, known);
    })();
    const settled = done.catch(() => undefined);
    this.chain = settled;
    void settled.then(() => {
      if (this.chain === settled) this.chain = undefined;
    });
    return done;
  }

  /** `known`: of listed partial entries, whether their stored value is the new one. */
  private keep(entry: ReadEntry, now: Date, known: Map<string, boolean>): NewRow | undefined {
    const same = (e: HistoryEntry) => e.type === entry.type && (e.partial ? known.get(e.id) === true : e.value === entry.value);
    const top = this.topListed();
    if (top && same(top)) return undefined;
    const found = this.findListed(same);
    const createTime = formatDate(now);
    if (found) {
      if (!clipboardStore.content.autoSort) return undefined;
      this.remove(found.id);
      const pending = this.unwritten.get(found.id);
      if (pending) {
        // Its row is still on its way: it goes with the new time.
        pending.removed = false;
        pending.row.createTime = createTime;
        pending.changed.createTime = createTime;
      }
      this.onTop(ref({ ...found, createTime }));
      void updateHistory('history', { id: found.id, createTime });
      return undefined;
    }
    const { whole, ...fields } = entry;
    const created = { ...fields, createTime, id: newId(), favorite: false } as HistoryEntry;
    const card = listedEntry({ ...created });
    const listed = ref(card.partial ? { ...card, unwritten: { value: whole ?? created.value, search: whole ?? created.search } } : card);
    let settle: (written: boolean) => void = () => {};
    const written = new Promise<boolean>((resolve) => (settle = resolve));
    const pending: UnwrittenRow = { row: { ...created, whole }, changed: {}, listed, removed: false, settle };
    // With no other row on its way, the insert leaves now, before the card
    // is rendered: sent after the render, it waited for it, and then for the
    // UI process to take in the drawing first. Rows behind others wait for
    // their writer, in the order of the copies.
    if (this.unwritten.size === 0) {
      pending.early = insertHistory('history', pending.row);
      pending.early.catch(() => undefined);
    }
    this.unwritten.set(created.id, pending);
    if (showsNewCopy(this.state, created)) this.onTop(listed);
    if (created.type === 'image') void this.fillImageSearch(created, written);
    return {
      id: created.id,
      written,
      write: () => this.writeRow(created.id),
      drop: () => this.dropRow(created.id),
    };
  }

  /** One try of a new copy's row; the card stays whatever becomes of it. */
  private async writeRow(id: string): Promise<void> {
    const pending = this.unwritten.get(id);
    if (!pending) return;
    const early = pending.early;
    pending.early = undefined;
    if (!early && pending.removed) {
      // Deleted from the list before its row was written: nothing to keep.
      this.unwritten.delete(id);
      pending.settle(false);
      return;
    }
    if (!early) pending.changed = {};
    try {
      await (early ?? insertHistory('history', pending.row));
    } catch (error) {
      // The card stays while the copy waits: a copy that can never be
      // written is told of as given up (dropRow), and says nothing of the next.
      logger.error('Error saving a clipboard entry to the history:', error);
      if (failureOutlook(error, 'write') !== 'never') this.state.historyWriteFailed = true;
      throw error;
    }
    this.unwritten.delete(id);
    if (this.state.historyWriteFailed) this.state.historyWriteFailed = false;
    // The row holds the whole texts now: the card lets them go.
    if (pending.listed.unwritten) this.update(id, { unwritten: undefined });
    if (pending.removed) await deleteHistory('history', pending.row);
    else if (Object.keys(pending.changed).length > 0) await updateHistory('history', { id, ...pending.changed });
    pending.settle(!pending.removed);
    this.scheduleTrim();
  }

  /** A row that can never be written takes its card back. */
  private dropRow(id: string): void {
    const pending = this.unwritten.get(id);
    this.unwritten.delete(id);
    const wasActive = this.state.activeId === id;
    this.remove(id);
    if (wasActive) this.state.activeId = this.state.list[0]?.id;
    pending?.settle(false);
  }

  /** Recognises the text of an image entry's file and stores it as its search text, once its row is in. */
  async fillImageSearch(entry: HistoryEntry, written: Promise<boolean>): Promise<void> {
    if (!clipboardStore.content.ocr) return;
    const path = imageFilePath(entry.value);
    if (!path) return;
    let running = this.recognitions.get(path);
    if (!running) {
      running = recognizeImage(path).finally(() => this.recognitions.delete(path));
      this.recognitions.set(path, running);
    }
    const search = await running;
    if (!search) return;
    // A row still on its way takes the text with it; one written already is updated.
    const onItsWay = this.unwritten.has(entry.id);
    this.update(entry.id, { search });
    if (onItsWay || !(await written)) return;
    await updateHistory('history', { id: entry.id, search });
  }

  // Written copies trim the table, so list loads need no count; once after
  // a burst rather than after every copy, which would add statements to each one.
  private scheduleTrim(): void {
    clearTimeout(this.trimTimer);
    this.trimTimer = setTimeout(() => {
      trimHistory(HISTORY_LIMIT, true).catch((error) => logger.error('Error trimming clipboard history:', error));
    }, TRIM_DELAY_MS);
  }

  /** Loads the first page; `activateFirst`: the first loaded entry becomes the active one, in the same change as the list. */
  async load({ activateFirst = false } = {}): Promise<void> {
    const { state } = this;
    const { group, search, favorite } = state;
    const started = performance.now();
    const load = ++this.latestLoad;
    // A copy taken before the load began is one of the entries shown before it.
    this.putOnTop();
    const shownBefore = new Set(state.list.map((e) => e.id));
    state.loading = true;
    try {
      // A keystroke in the search field only reads a page: written copies
      // trim after themselves, so retention waits for the next load of another kind.
      const last = this.lastLoad;
      const typed = last && last.group === group && last.favorite === favorite && last.search !== search;
      this.lastLoad = { group, favorite, search };
      if (state.currentPage === 1 && !typed) {
        await ensureHistoryIndexes();
        await keepHistoryWithin(HISTORY_LIMIT);
      }
      const filters: Record<string, unknown> = {};
      if (group) filters.group = group;
      if (search) filters.search = search;
      if (favorite) filters.favorite = true;
      const offset = (state.currentPage - 1) * state.pageSize;
      logger.debug(`Fetching clipboard history page ${state.currentPage}, offset: ${offset}, limit: ${state.pageSize}`);
      const list = await selectHistory('history', { ...filters, limit: Math.min(state.pageSize, 100), offset });
      // Overlapping loads: the one started last decides what is shown.
      if (load === this.latestLoad) {
        state.list = [...this.notLoaded(list, shownBefore, { group, favorite, search }), ...list.map((e) => ref(e))];
        if (activateFirst) state.activeId = state.list[0]?.id;
      }
      // The count is only logged: it is asked for once the page is in, so the
      // page never waits for it (sent together, the two statements take turns
      // on one connection), and a failing count must not empty the list. A
      // task later, so that the list renders the page first.
      await nextTask()
        .then(() => countHistory(filters))
        .then(
          (total) => {
            if (load === this.latestLoad) state.totalItems = total;
            if (total > 500) logger.debug(`Large clipboard history detected (${total} items). Using optimized rendering.`);
          },
          (error: unknown) => logger.error('Error counting clipboard history:', error),
        );
    } catch (error) {
      logger.error('Error fetching clipboard history:', error);
      if (load === this.latestLoad) {
        // The copies whose rows are on their way are in no table yet: they stay.
        state.list = this.notLoaded([], shownBefore, { group, favorite, search });
        if (activateFirst) state.activeId = state.list[0]?.id;
      }
    } finally {
      state.loading = false;
      this.loadedOnce();
      logger.debug(`Clipboard history fetch completed in ${(performance.now() - started).toFixed(2)}ms`);
    }
  }

  /**
   * The cards a load's page does not hold that stay on top of it, newest
   * first: copies that arrived while the page was read, and copies whose rows
   * are not written yet, which no page holds, where the filters show them.
   */
  private notLoaded(page: HistoryEntry[], shownBefore: Set<string>, filters: LoadFilters): HistoryEntry[] {
    const loaded = new Set(page.map((e) => e.id));
    const kept = new Map<string, HistoryEntry>();
    for (const e of this.state.list) if (!shownBefore.has(e.id)) kept.set(e.id, e);
    for (const [id, { row, listed, removed }] of this.unwritten) {
      if (!removed && !kept.has(id) && (!filters.search || matchesSearch(row, filters.search))) kept.set(id, listed);
    }
    return [...kept.values()]
      .filter((e) => !loaded.has(e.id) && showsNewCopy(filters, e))
      .sort((a, b) => (a.createTime < b.createTime ? 1 : a.createTime > b.createTime ? -1 : 0));
  }
}
