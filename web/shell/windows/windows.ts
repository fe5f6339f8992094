// Showing, hiding, switching and placing windows. A window can only act on
// itself; to reach another one it broadcasts an event carrying that label.
import { emit } from '../../platform/core';
import { hideThisWindow, hideThisWindowIfBlurred, showTaskbarIcon, showThisWindow } from '../../platform/thisWindow';
import {
  availableMonitors,
  cursorPosition,
  getCurrentWindow,
  primaryMonitor,
  type Dimensions,
  type Monitor,
  type Position,
} from '../../platform/window';
import { APP_EVENTS, WINDOW_LABELS } from '../common/constants';
import { logger } from '../common/logger';
import { isLinux } from '../common/values';

export const delay = (ms = 1000) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export interface CursorMonitor {
  name: string | null;
  scaleFactor: number;
  position: Position;
  size: { width: number; height: number };
  cursorX: number;
  cursorY: number;
}

/** The monitor under the cursor, in logical units; null when the cursor is on none. */
export function findCursorMonitor(primary: Monitor | null, monitors: Monitor[], cursor: Position): CursorMonitor | null {
  if (!primary || monitors.length === 0) return null;
  const cursorX = cursor.x / primary.scaleFactor;
  const cursorY = cursor.y / primary.scaleFactor;
  for (const m of monitors) {
    const f = m.scaleFactor;
    const x = m.position.x / f;
    const y = m.position.y / f;
    const width = m.size.width / f;
    const height = m.size.height / f;
    if (cursorX >= x && cursorX <= x + width && cursorY >= y && cursorY <= y + height) {
      return { name: m.name, scaleFactor: f, position: { x, y }, size: { width, height }, cursorX, cursorY };
    }
  }
  return null;
}

// The three queries go out together: each is a round trip, and the panel
// waits for them before it shows. The cursor only counts, failure included,
// when there are monitors to look it up on.
export async function getCursorMonitor(): Promise<CursorMonitor | null> {
  const cursor = cursorPosition();
  cursor.catch(() => {});
  const [primary, monitors] = await Promise.all([primaryMonitor(), availableMonitors()]);
  if (!primary || monitors.length === 0) return null;
  return findCursorMonitor(primary, monitors, await cursor);
}

/**
 * The size a placement must fit on the monitor: the window manager's frame
 * (title bar and borders) around the client area, once the frame is known.
 * A window that has never been framed reports its client area as its outer size.
 */
function framedSize(inner: Dimensions, outer: Dimensions): Dimensions {
  return {
    width: Math.max(inner.width, outer.width),
    height: Math.max(inner.height, outer.height),
  };
}

/** Top-left corner of a floating window W×H (its frame included): at the cursor, or centred. */
export function floatPlacement(m: CursorMonitor, w: number, h: number, position: string): Position {
  const { x: mx, y: my } = m.position;
  const { width: mw, height: mh } = m.size;
  const x = position === 'follow' ? Math.min(m.cursorX, mx + mw - w) : mx + (mw - w) / 2;
  const y = position === 'follow' ? Math.min(m.cursorY, my + mh - h) : my + (mh - h) / 2;
  // Halves go up, toward positive infinity.
  return { x: Math.round(x), y: Math.round(y) };
}

export const DOCK_HEIGHT = 400;

/** A strip along the bottom of the monitor, over its full width. */
export function dockPlacement(m: CursorMonitor): { position: Position; size: { width: number; height: number } } {
  return {
    size: { width: m.size.width, height: DOCK_HEIGHT },
    position: { x: m.position.x, y: m.position.y + m.size.height - DOCK_HEIGHT },
  };
}

export function showWindow(label?: string): void {
  if (label) void emit(APP_EVENTS.SHOW_WINDOW, label);
  else {
    void showThisWindow();
  }
}

export function hideWindow(): void {
  void hideThisWindow();
}

/**
 * Hides this window for a loss of focus the page has heard of, unless the
 * window was shown again since (the page hears of focus late). Resolves true
 * when it was hidden.
 */
export async function hideWindowOnBlur(): Promise<boolean> {
  try {
    return (await hideThisWindowIfBlurred()) === true;
  } catch (error) {
    logger.error('Failed to hide the window on blur', { error });
    return false;
  }
}

export function setTaskbarIconVisible(show = true): void {
  void showTaskbarIcon(show);
}

/** How a window is placed when shown; read anew at each placement. */
export interface Placement {
  style: 'float' | 'dock';
  position: 'remember' | 'follow' | 'center';
  backTop: boolean;
}

// The settings that place windows belong to a feature, which hands them in
// when it loads; until then no window is moved.
let placement: () => Placement | undefined = () => undefined;

export function registerPlacement(settings: () => Placement): void {
  placement = settings;
}

export async function positionWindow(label: string): Promise<void> {
  const win = getCurrentWindow();
  if (win.label !== label) return;
  const settings = placement();
  if (!settings || settings.position === 'remember') return;
  const { style, position, backTop } = settings;
  // The emission and the placement's queries run side by side; a failed
  // emission still reaches the caller once the window is placed.
  const backTopSent = backTop ? emit(APP_EVENTS.ACTIVATE_BACK_TOP) : Promise.resolve();
  backTopSent.catch(() => {});
  try {
    if (style === 'float') {
      const [monitor, inner, outer, current, factor] = await Promise.all([
        getCursorMonitor(),
        win.innerSize(),
        win.outerSize(),
        win.currentMonitor(),
        win.scaleFactor(),
      ]);
      if (monitor && current) {
        // The position set is the frame's corner, so the frame is what must fit.
        const size = framedSize(inner, outer);
        const w = size.width / current.scaleFactor;
        const h = size.height / current.scaleFactor;
        await win.setLogicalPosition(floatPlacement(monitor, w, h, position), factor);
      }
    } else if (style === 'dock') {
      const [monitor, factor] = await Promise.all([getCursorMonitor(), win.scaleFactor()]);
      if (monitor) {
        const dock = dockPlacement(monitor);
        await win.setLogicalSize(dock.size, factor);
        await win.setLogicalPosition(dock.position, factor);
      }
    }
  } catch (error) {
    logger.error('Failed to position window', { label, error });
  }
  await backTopSent;
}

const WORKSPACE_VIEWS = new Set(['prompts', 'agents', 'documents', 'memory']);

export function formatViewFor(label: string, view: string): string {
  return label === WINDOW_LABELS.PREFERENCE && WORKSPACE_VIEWS.has(view) ? `${view}/workspace` : view;
}

export async function showWindowTab(label: string, view: string): Promise<void> {
  const formattedView = formatViewFor(label, view);
  logger.debug('showWindowTab: Navigating to view', { label, originalView: view, formattedView });
  await positionWindow(label);
  showWindow(label);
  // "show-window" goes out unanswered: the pause gives the target window
  // time to show itself before it is told to switch views.
  await delay(100);
  await emit(APP_EVENTS.WINDOW_VIEW_CHANGE, { windowLabel: label, view: formattedView });
}

export function showPreferenceHome(): Promise<void> {
  void showWindowTab(WINDOW_LABELS.PREFERENCE, 'home');
  return Promise.resolve();
}

export async function forceViewChange(label: string, view: string): Promise<void> {
  logger.debug('forceViewChange: Forcing view change', { label, view });
  logger.debug('forceViewChange: Emitting view reset event');
  await emit(APP_EVENTS.WINDOW_VIEW_RESET, { windowLabel: label });
  // The two pauses give the window time to act on each event; they reach it
  // in the order sent whatever the pauses, and nothing here learns when the
  // window has taken the change.
  await delay(50);
  logger.debug('forceViewChange: Emitting view change event', { view });
  await emit(APP_EVENTS.WINDOW_VIEW_CHANGE, { windowLabel: label, view });
  await delay(50);
  logger.debug('forceViewChange: View change completed', { label, view });
}

// Presses of the shortcut take turns: each asks whether the panel is shown
// only once the press before has asked to hide or show it, so two quick
// presses hide the panel and show it again rather than both hiding it.
let pressBefore: Promise<void> = Promise.resolve();

export async function toggleWindowVisibleClipboard(): Promise<void> {
  const turn = pressBefore;
  let acted = () => {};
  pressBefore = new Promise<void>((resolve) => (acted = resolve));
  try {
    await turn;
    const win = getCurrentWindow();
    // Linux window managers do not always report focus for a shown panel.
    const active = isLinux() ? await win.isVisible() : await win.isFocused();
    logger.info('Shortcut.clipboard process: Starting toggleWindowVisibleClipboard');
    if (active) {
      logger.debug('Shortcut.clipboard process: Window already focused, hiding window');
      hideWindow();
      acted();
    } else {
      logger.debug('Shortcut.clipboard process: Window not focused, showing window with clipboard view');
      await positionWindow(WINDOW_LABELS.MAIN);
      // This is the "main" window itself: it shows at once, without the
      // round trip of a "show-window" to every window.
      showWindow();
      acted();
      await forceViewChange(WINDOW_LABELS.MAIN, 'clipboard');
      logger.info('Shortcut.clipboard process: Window shown with clipboard view');
    }
    logger.info('Shortcut.clipboard process: Completed toggleWindowVisibleClipboard');
  } finally {
    acted();
  }
}
