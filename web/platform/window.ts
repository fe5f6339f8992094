// Typed access to the calling window and to the monitors.
import { type CommandArgs, type CommandName, type CommandResult, currentWindowLabel, invoke, listen, type UnlistenFn } from './core';

const win = <N extends CommandName<'window'>>(name: N) => `plugin:window|${name}` as const;

export interface Position {
  x: number;
  y: number;
}
export interface Dimensions {
  width: number;
  height: number;
}
export type Theme = 'light' | 'dark';

export interface Monitor {
  name: string | null;
  position: Position;
  size: Dimensions;
  scaleFactor: number;
  workArea: { position: Position; size: Dimensions };
}

// Events each window's page hears about its own window.
export const WINDOW_MOVED = 'window://moved';
export const WINDOW_RESIZED = 'window://resized';
export const WINDOW_FOCUS = 'window://focus';
export const WINDOW_BLUR = 'window://blur';
export const WINDOW_THEME_CHANGED = 'window://theme-changed';

export class AppWindow {
  constructor(readonly label: string) {}

  // Every window command takes the window's label beside its own arguments.
  private call<N extends CommandName<'window'>>(
    name: N,
    args: Omit<CommandArgs<`plugin:window|${N}`>, 'label'> = {} as never,
  ): Promise<CommandResult<`plugin:window|${N}`>> {
    const call = invoke as (cmd: string, args: object) => Promise<CommandResult<`plugin:window|${N}`>>;
    return call(win(name), { label: this.label, ...args });
  }

  isFocused() { return this.call('is_focused'); }
  isVisible() { return this.call('is_visible'); }
  isMinimized() { return this.call('is_minimized'); }
  isMaximized() { return this.call('is_maximized'); }
  isFullscreen() { return this.call('is_fullscreen'); }
  isDecorated() { return this.call('is_decorated'); }
  isResizable() { return this.call('is_resizable'); }
  isClosable() { return this.call('is_closable'); }
  isMaximizable() { return this.call('is_maximizable'); }
  isMinimizable() { return this.call('is_minimizable'); }
  isEnabled() { return this.call('is_enabled'); }

  /** Physical pixels. */
  innerSize() { return this.call('inner_size'); }
  outerSize() { return this.call('outer_size'); }
  innerPosition() { return this.call('inner_position'); }
  outerPosition() { return this.call('outer_position'); }
  scaleFactor() { return this.call('scale_factor'); }
  title() { return this.call('title'); }
  theme() { return this.call('theme'); }
  currentMonitor() { return this.call('current_monitor'); }

  /** Moves the frame to a physical position. */
  setPosition(p: Position) { return this.call('set_position', { x: p.x, y: p.y }); }
  /** Moves the frame to a logical position (scaled by the window's factor, or `factor` when the caller has it). */
  async setLogicalPosition(p: Position, factor?: number) {
    const f = factor ?? (await this.scaleFactor());
    return this.setPosition({ x: Math.round(p.x * f), y: Math.round(p.y * f) });
  }
  /** Resizes the client area, physical pixels. */
  setSize(s: Dimensions) { return this.call('set_size', { width: s.width, height: s.height }); }
  async setLogicalSize(s: Dimensions, factor?: number) {
    const f = factor ?? (await this.scaleFactor());
    return this.setSize({ width: Math.round(s.width * f), height: Math.round(s.height * f) });
  }
  setTitle(title: string) { return this.call('set_title', { title }); }
  setTheme(theme: Theme | null) { return this.call('set_theme', { theme }); }
  center() { return this.call('center'); }
  startDragging() { return this.call('start_dragging'); }

  onMoved(cb: (p: Position) => void): Promise<UnlistenFn> {
    return listen(WINDOW_MOVED, (m) => cb(m.payload));
  }
  onResized(cb: (s: Dimensions) => void): Promise<UnlistenFn> {
    return listen(WINDOW_RESIZED, (m) => cb(m.payload));
  }
  async onFocusChanged(cb: (focused: boolean) => void): Promise<UnlistenFn> {
    const a = await listen(WINDOW_FOCUS, () => cb(true));
    const b = await listen(WINDOW_BLUR, () => cb(false));
    return () => { a(); b(); };
  }
  onThemeChanged(cb: (theme: Theme) => void): Promise<UnlistenFn> {
    return listen(WINDOW_THEME_CHANGED, (m) => cb(m.payload));
  }
}

export function getCurrentWindow(): AppWindow {
  return new AppWindow(currentWindowLabel());
}

export async function getAllWindows(): Promise<AppWindow[]> {
  const labels = await invoke(win('get_all_windows'));
  return labels.map((l) => new AppWindow(l));
}

export function availableMonitors() { return invoke(win('available_monitors')); }
export function primaryMonitor() { return invoke(win('primary_monitor')); }
export function currentMonitor() { return getCurrentWindow().currentMonitor(); }
/** Physical desktop pixels. */
export function monitorFromPoint(x: number, y: number) {
  return invoke(win('monitor_from_point'), { x, y });
}
export function cursorPosition() { return invoke(win('cursor_position')); }
