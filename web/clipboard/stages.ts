// Where a copy's time goes, change by change: the listener's own times come
// with the event in the test program only, and only then are the page's
// stages noted too. The bench reads them with `__tervoxCaptureStages()`.
import { exposeToBench, wallNow } from '../platform/benchMarks';
import type { ClipboardChange } from '../platform/clipboard';

export type PageStage = 'delivered' | 'read' | 'committed' | 'painted';

export interface StageMarks {
  seq: number;
  notified: number;
  ready: number;
  emitted: number;
  delivered?: number;
  read?: number;
  committed?: number;
  painted?: number;
}

const KEPT = 2000;
const marks = new Map<number, StageMarks>();
const entryChange = new Map<string, number>();


export function markStage(change: ClipboardChange | undefined, stage: PageStage, at = wallNow()): void {
  if (!change?.stamps || change.seq === undefined) return;
  let m = marks.get(change.seq);
  if (!m) {
    m = { seq: change.seq, ...change.stamps };
    marks.set(change.seq, m);
    if (marks.size > KEPT) marks.delete(marks.keys().next().value as number);
  }
  if (m[stage] === undefined) m[stage] = at;
}

/** Ties a stored entry to its change, so its card can be timed. */
export function noteEntryOfChange(change: ClipboardChange | undefined, id: string): void {
  if (!change?.stamps || change.seq === undefined) return;
  entryChange.set(id, change.seq);
  if (entryChange.size > KEPT) entryChange.delete(entryChange.keys().next().value as string);
}

/** A card is on screen; the first time for an entry of a timed change counts. */
export function markCardShown(id: string): void {
  const seq = entryChange.get(id);
  if (seq === undefined) return;
  entryChange.delete(id);
  const m = marks.get(seq);
  if (m) markStage({ seq, stamps: m }, 'painted');
}

export function stageMarks(): StageMarks[] {
  return [...marks.values()];
}

exposeToBench('__tervoxCaptureStages', stageMarks);
