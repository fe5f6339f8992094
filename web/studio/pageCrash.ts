// A window's page process died and the shell loads it again: what the studio
// tells the user. The shell sends the event to every window; the studio is
// the one that says it.
export const PAGE_CRASHED_EVENT = 'window-page-crashed';

export interface CrashNotice {
  /** One notice per window: a later crash replaces the one shown. */
  key: string;
  descriptionKey: string;
  values: { window: string; crashes: number; seconds: number };
  /** The panel records no copy until it is back. */
  captureLost: boolean;
}

// The studio's own crash reaches no page: it shows itself loading again.
const WINDOW_NAME_KEYS: Record<string, string> = {
  main: 'preference.page_crash.window.main',
  agent: 'preference.page_crash.window.agent',
};

/** The notice for an event payload; null for one that names no window of ours. */
export function crashNotice(payload: unknown, t: (key: string) => string): CrashNotice | null {
  if (!payload || typeof payload !== 'object') return null;
  const { windowLabel, crashes, reloadInMs } = payload as Record<string, unknown>;
  if (typeof windowLabel !== 'string' || !Object.hasOwn(WINDOW_NAME_KEYS, windowLabel)) return null;
  const count = typeof crashes === 'number' && crashes >= 1 ? Math.floor(crashes) : 1;
  const pause = typeof reloadInMs === 'number' && reloadInMs > 0 ? reloadInMs : 0;
  return {
    key: `page-crash-${windowLabel}`,
    descriptionKey: count > 1 ? 'preference.page_crash.retrying' : 'preference.page_crash.reloading',
    values: { window: t(WINDOW_NAME_KEYS[windowLabel]), crashes: count, seconds: Math.max(1, Math.round(pause / 1000)) },
    captureLost: windowLabel === 'main',
  };
}
