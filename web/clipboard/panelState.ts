// The clipboard panel's state, its context and event bus, and the quick-paste
// keys; what the panel takes in (new copies, list loads) is its intake's.
import { createContext, useContext } from 'react';
import { proxy, ref } from 'valtio';
import type { HistoryEntry } from './rowCheck';
import type { EntryGroup } from './entry';
import type { ReadEntry } from './read';
import { PanelIntake, type NewRow } from './panelIntake';

export { HISTORY_LIMIT, TRIM_DELAY_MS, showsNewCopy, type NewRow } from './panelIntake';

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
  /** A copy's row could not be written and waits; cleared by the next one that is. */
  historyWriteFailed?: boolean;
  /** What the panel takes in (cards, rows, loads); one per panel. */
  $intake?: PanelIntake;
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
  state.$intake = ref(new PanelIntake(state));
  return state;
}

// A state made by hand (the context's default) has no intake: one for the
// call, which holds no card and no row of its own.
const intakeOf = (state: PanelState): PanelIntake => state.$intake ?? new PanelIntake(state);

/**
 * The list holds its entries by reference, unwrapped: a load of 50 rows is
 * not made observable and copied field by field for every keystroke. The
 * list itself is observed, so an entry changes by being replaced.
 */
export function updateEntry(state: PanelState, id: string, fields: Partial<HistoryEntry>): HistoryEntry | undefined {
  return intakeOf(state).update(id, fields);
}

/** Takes the entry off the list (a copy whose row is on its way is then not kept), the active mark to the first. */
export function removeEntry(state: PanelState, id: string): void {
  intakeOf(state).remove(id);
  if (state.activeId === id) state.activeId = state.list[0]?.id;
}

export interface PanelContextValue {
  state: PanelState;
  getList?: (options?: { activateFirst?: boolean }) => Promise<void>;
  setView?: (view: 'agent' | 'clipboard') => void;
}

export const PanelContext = createContext<PanelContextValue>({ state: initialPanelState });
export const usePanel = () => useContext(PanelContext);

/** Takes a read clipboard entry into the panel's history (see PanelIntake.take). */
export const handleNewEntry = (state: PanelState, read: ReadEntry, now = new Date()): Promise<NewRow | undefined> =>
  intakeOf(state).take(read, now);

/** Holds new copies' cards until the returned release, to list them together. */
export const holdNewCards = (state: PanelState): (() => void) => intakeOf(state).holdCards();

/** Loads the first page of the history into the list. */
export const getList = (state: PanelState, options?: { activateFirst?: boolean }): Promise<void> => intakeOf(state).load(options);

/** Settles when the panel's first list load has ended, loaded or not. */
export const firstListLoad = (state: PanelState): Promise<void> => intakeOf(state).firstLoad;

/** When a change was copied: the listener's time, which a copy taken up late keeps. */
export const copiedAt = (change: { time?: number }): Date =>
  typeof change.time === 'number' && Number.isFinite(change.time) && change.time > 0 ? new Date(change.time) : new Date();

export function quickPasteKeysFor(enable: boolean, value: string): string[] {
  if (!enable) return [];
  return Array.from({ length: 9 }, (_, i) => `${value}+${i + 1}`);
}

/** The entry a quick-paste shortcut names: its last character is the place. */
export function quickPasteEntry(list: HistoryEntry[], shortcut: string): HistoryEntry | undefined {
  const n = Number(shortcut.slice(-1));
  return Number.isInteger(n) && n >= 1 ? list[n - 1] : undefined;
}
