// What the general settings page does beyond writing its stores: keep the
// log-on entry in line with the switch, and turn the theme setting into the
// window's theme and the dark flag.
import type { Theme } from '../platform/window';

export interface AutostartService {
  isEnabled(): Promise<boolean>;
  enable(): Promise<unknown>;
  disable(): Promise<unknown>;
}

/** Reads the entry afresh each time, so an earlier mismatch is repaired. */
export async function syncAutostart(wanted: boolean, service: AutostartService): Promise<void> {
  const present = await service.isEnabled();
  if (wanted && !present) await service.enable();
  else if (!wanted && present) await service.disable();
}

/** The window theme for a setting: none (follow the system) for "auto". */
export const windowThemeFor = (setting: string): Theme | null => (setting === 'auto' ? null : (setting as Theme));

export interface ThemeWindow {
  setTheme(theme: Theme | null): Promise<unknown>;
  theme(): Promise<Theme>;
}

/** Applies the setting to the window and answers the dark flag it implies. */
export async function applyTheme(setting: string, win: ThemeWindow): Promise<boolean> {
  await win.setTheme(windowThemeFor(setting));
  if (setting === 'dark') return true;
  if (setting !== 'auto') return false;
  return (await win.theme()) === 'dark';
}

/** Runs `callback` after `frames` animation frames (at least one). */
export function nextFrame(callback: () => void, frames = 1): void {
  if (frames <= 1) {
    requestAnimationFrame(() => callback());
    return;
  }
  requestAnimationFrame(() => nextFrame(callback, frames - 1));
}
