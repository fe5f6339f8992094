// Typed access to the calling window and to the monitors.
import { command, currentWindowLabel, invoke, listen, type UnlistenFn } from './core';

const win = (name: string) => command('window', name);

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

  private call<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
    return invoke<T>(win(name), { label: this.label, ...args });
  }

  isFocused() { return this.call<boolean>('is_focused'); }
  isVisible() { return this.call<boolean>('is_visible'); }
  isMinimized() { return this.call<boolean>('is_minimized'); }
  isMaximized() { return this.call<boolean>('is_maximized'); }
  isFullscreen() { return this.call<boolean>('is_fullscreen'); }
  isDecorated() { return this.call<boolean>('is_decorated'); }
  isResizable() { return this.call<boolean>('is_resizable'); }
  isClosable() { return this.call<boolean>('is_closable'); }
  isMaximizable() { return this.call<boolean>('is_maximizable'); }
  isMinimizable() { return this.call<boolean>('is_minimizable'); }
  isEnabled() { return this.call<boolean>('is_enabled'); }

  /** Physical pixels. */
  innerSize() { return this.call<Dimensions>('inner_size'); }
  outerSize() { return this.call<Dimensions>('outer_size'); }
  innerPosition() { return this.call<Position>('inner_position'); }
  outerPosition() { return this.call<Position>('outer_position'); }
  scaleFactor() { return this.call<number>('scale_factor'); }
  title() { return this.call<string>('title'); }
  theme() { return this.call<Theme>('theme'); }
  currentMonitor() { return this.call<Monitor | null>('current_monitor'); }

  /** Moves the frame to a physical position. */
  setPosition(p: Position) { return this.call<null>('set_position', { x: p.x, y: p.y }); }
  /** Moves the frame to a logical position (scaled by the window's factor, or `factor` when the caller has it). */
  async setLogicalPosition(p: Position, factor?: number) {
    const f = factor ?? (await this.scaleFactor());
    return this.setPosition({ x: Math.round(p.x * f), y: Math.round(p.y * f) });
  }
  /** Resizes the client area, physical pixels. */
  setSize(s: Dimensions) { return this.call<null>('set_size', { width: s.width, height: s.height }); }
  async setLogicalSize(s: Dimensions, factor?: number) {
    const f = factor ?? (await this.scaleFactor());
    return this.setSize({ width: Math.round(s.width * f), height: Math.round(s.height * f) });
  }
  setTitle(title: string) { return this.call<null>('set_title', { title }); }
  setTheme(theme: Theme | null) { return this.call<null>('set_theme', { theme }); }
  center() { return this.call<null>('center'); }
  startDragging() { return this.call<null>('start_dragging'); }

  onMoved(cb: (p: Position) => void): Promise<UnlistenFn> {
    return listen<Position>(WINDOW_MOVED, (m) => cb(m.payload));
  }
  onResized(cb: (s: Dimensions) => void): Promise<UnlistenFn> {
    return listen<Dimensions>(WINDOW_RESIZED, (m) => cb(m.payload));
  }
  async onFocusChanged(cb: (focused: boolean) => void): Promise<UnlistenFn> {
    const a = await listen(WINDOW_FOCUS, () => cb(true));
    const b = await listen(WINDOW_BLUR, () => cb(false));
    return () => { a(); b(); };
  }
  onThemeChanged(cb: (theme: Theme) => void): Promise<UnlistenFn> {
    return listen<Theme>(WINDOW_THEME_CHANGED, (m) => cb(m.payload));
  }
}

export function getCurrentWindow(): AppWindow {
  return new AppWindow(currentWindowLabel());
}

export async function getAllWindows(): Promise<AppWindow[]> {
  const labels = await invoke<string[]>(win('get_all_windows'));
  return labels.map((l) => new AppWindow(l));
}

export function availableMonitors() { return invoke<Monitor[]>(win('available_monitors')); }
export function primaryMonitor() { return invoke<Monitor | null>(win('primary_monitor')); }
export function currentMonitor() { return getCurrentWindow().currentMonitor(); }
/** Physical desktop pixels. */
export function monitorFromPoint(x: number, y: number) {
  return invoke<Monitor | null>(win('monitor_from_point'), { x, y });
}
export function cursorPosition() { return invoke<Position>(win('cursor_position')); }
