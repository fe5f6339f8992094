// Where a panel toggle's time goes, in the test program only: the native
// read of the key comes with the shortcut's event; the page notes when it
// heard it, asked for the show, became visible, got the focus and painted a
// frame after that. The bench reads them with `__tervoxToggleStages()`.
import { boundedList, exposeToBench, wallNow } from '../../platform/benchMarks';
import { isTestBuild } from '../../platform/settings';

export type ToggleStage = 'show' | 'visible' | 'focused' | 'painted';

export interface ToggleMarks {
  pressed?: number;
  heard: number;
  show?: number;
  visible?: number;
  focused?: number;
  painted?: number;
}

const marks = boundedList<ToggleMarks>(200);
let current: ToggleMarks | null = null;
let watching = false;


function mark(stage: ToggleStage): void {
  if (current && current[stage] === undefined) current[stage] = wallNow();
}

function onVisible() {
  if (document.visibilityState !== 'visible' || !current || current.visible !== undefined) return;
  mark('visible');
  const m = current;
  requestAnimationFrame(() => setTimeout(() => { m.painted ??= wallNow(); }, 0));
}

function watch() {
  if (watching) return;
  watching = true;
  document.addEventListener('visibilitychange', onVisible);
  window.addEventListener('focus', () => mark('focused'));
}

/** A press of the panel's shortcut: the next show is timed against it. */
export function noteTogglePress(stamps?: { pressed?: number }): void {
  if (!isTestBuild()) return;
  watch();
  current = { pressed: stamps?.pressed, heard: wallNow() };
  marks.push(current);
}

export function markToggle(stage: ToggleStage): void {
  if (isTestBuild()) mark(stage);
}

exposeToBench('__tervoxToggleStages', marks.items);
