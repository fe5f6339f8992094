// A window's page process died and the shell loads it again: what the studio
// tells the user. The shell sends the events to every window; the studio is
// the one that says them. Only the panel has a page process of its own: the
// agent window shares the studio's, so a crash of it takes the studio down
// too, which shows itself loading again and hears nothing.
export const PAGE_CRASHED_EVENT = 'window-page-crashed';
/** The crashed page has loaded again: its notice goes. */
export const PAGE_LOADED_EVENT = 'window-page-loaded';

export interface CrashNotice {
  /** One notice per window: a later crash replaces the one shown. */
  key: string;
  descriptionKey: string;
  values: { window: string; crashes: number; seconds: number };
  /** The copies made while the panel is down wait for it, which the notice says. */
  captureKept: boolean;
}

const WINDOW_NAME_KEYS: Record<string, string> = {
  main: 'preference.page_crash.window.main',
};

/** The key of a window's notice, for a payload that names a window the studio tells of. */
export function noticeKey(payload: unknown): string | null {
  if (!payload || typeof payload !== 'object') return null;
  const { windowLabel } = payload as Record<string, unknown>;
  return typeof windowLabel === 'string' && Object.hasOwn(WINDOW_NAME_KEYS, windowLabel) ? `page-crash-${windowLabel}` : null;
}

/** The notice for an event payload; null for one that names no window of ours. */
export function crashNotice(payload: unknown, t: (key: string) => string): CrashNotice | null {
  const key = noticeKey(payload);
  if (!key) return null;
  const { windowLabel, crashes, reloadInMs } = payload as Record<string, unknown> & { windowLabel: string };
  const count = typeof crashes === 'number' && crashes >= 1 ? Math.floor(crashes) : 1;
  const pause = typeof reloadInMs === 'number' && reloadInMs > 0 ? reloadInMs : 0;
  return {
    key,
    descriptionKey: count > 1 ? 'preference.page_crash.retrying' : 'preference.page_crash.reloading',
    values: { window: t(WINDOW_NAME_KEYS[windowLabel]), crashes: count, seconds: Math.max(1, Math.round(pause / 1000)) },
    captureKept: windowLabel === 'main',
  };
}
