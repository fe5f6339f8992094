// Where a search keystroke's time goes: the test program notes each stage
// of the path from the field's input to the list rendered, and the bench
// reads and clears them with `__tervoxSearchStages()` around each key.
import { isTestBuild } from '../platform/settings';

export type SearchStage = 'input' | 'search' | 'load' | 'sent' | 'answered' | 'listed' | 'rendered';

export interface SearchMark {
  stage: SearchStage;
  at: number;
  detail?: string;
}

const KEPT = 200;
let marks: SearchMark[] = [];
let enabled: boolean | undefined;

function on(): boolean {
  enabled ??= typeof window !== 'undefined' && isTestBuild();
  return enabled;
}

export function markSearch(stage: SearchStage, detail?: string): void {
  if (!on()) return;
  marks.push({ stage, at: performance.timeOrigin + performance.now(), ...(detail === undefined ? {} : { detail }) });
  if (marks.length > KEPT) marks = marks.slice(-KEPT);
}

/** The marks noted since the last call; taking them clears them. */
export function takeSearchMarks(): SearchMark[] {
  const taken = marks;
  marks = [];
  return taken;
}

if (typeof window !== 'undefined') {
  (window as unknown as { __tervoxSearchStages: () => SearchMark[] }).__tervoxSearchStages = takeSearchMarks;
}
