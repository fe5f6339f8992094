// Where a search keystroke's time goes: the test program notes each stage
// of the path from the field's input to the list rendered, and the bench
// reads and clears them with `__tervoxSearchStages()` around each key.
import { boundedList, exposeToBench, wallNow } from '../platform/benchMarks';
import { isTestBuild } from '../platform/settings';

export type SearchStage = 'input' | 'search' | 'load' | 'sent' | 'answered' | 'listed' | 'rendered';

export interface SearchMark {
  stage: SearchStage;
  at: number;
  detail?: string;
}

const marks = boundedList<SearchMark>(200);
let enabled: boolean | undefined;

function on(): boolean {
  enabled ??= typeof window !== 'undefined' && isTestBuild();
  return enabled;
}

export function markSearch(stage: SearchStage, detail?: string): void {
  if (!on()) return;
  marks.push({ stage, at: wallNow(), ...(detail === undefined ? {} : { detail }) });
}

/** The marks noted since the last call; taking them clears them. */
export function takeSearchMarks(): SearchMark[] {
  return marks.take();
}

exposeToBench('__tervoxSearchStages', takeSearchMarks);
