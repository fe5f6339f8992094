// The shell's settings stores. Each window has its own copies, created with
// these defaults and then overwritten by the settings file at start-up.
import { proxy } from 'valtio';
import type { Language } from '../common/constants';

export interface GlobalStore {
  app: {
    autoStart: boolean;
    silentStart: boolean;
    showMenubarIcon: boolean;
    showTaskbarIcon: boolean;
    favoriteAIService: 'chatgpt' | 'claude' | 'gemini';
    hidePromptUseModal: boolean;
  };
  appearance: {
    theme: 'auto' | 'light' | 'dark';
    isDark: boolean;
    // A tag written into the file by hand is kept as it is; lookups then use English.
    language: Language | null;
  };
  update: { auto: boolean; beta: boolean };
  shortcut: {
    clipboard: string;
    preference: string;
    agent: string;
    quickPaste: { enable: boolean; value: string };
    pastePlain?: string;
  };
  analytics: { enabled: boolean; apiKey: string; apiHost: string };
  env: { platform?: string; appName?: string; appVersion?: string; saveDataDir?: string | null };
}

export interface BetaStore {
  enabled: boolean;
  visibleSections: { clipboard: boolean; backup: boolean; general: boolean; shortcuts: boolean; history: boolean };
  visibleSettings: {
    general: {
      autoStart: boolean;
      silentStart: boolean;
      showMenubarIcon: boolean;
      showTaskbarIcon: boolean;
      theme: boolean;
      language: boolean;
      update: boolean;
    };
    shortcuts: { openClipboard: boolean; openSettings: boolean; quickPaste: boolean; pastePlain: boolean };
  };
  defaults: { history: { duration: number; maxCount: number } };
  disabledSettings: { history: boolean };
}

export function defaultGlobalStore(): GlobalStore {
  return {
    app: {
      autoStart: true,
      silentStart: false,
      showMenubarIcon: true,
      showTaskbarIcon: true,
      favoriteAIService: 'chatgpt',
      hidePromptUseModal: false,
    },
    appearance: { theme: 'auto', isDark: false, language: 'he-IL' },
    update: { auto: true, beta: false },
    shortcut: {
      clipboard: 'Alt+V',
      preference: 'Alt+X',
      agent: 'Alt+A',
      quickPaste: { enable: true, value: 'Command+Shift' },
    },
    // Analytics comes from the build's settings; with no key it stays off.
    analytics: {
      enabled: true,
      apiKey: import.meta.env.VITE_ANALYTICS_KEY ?? '',
      apiHost: import.meta.env.VITE_ANALYTICS_HOST ?? '',
    },
    env: {},
  };
}

export function defaultBetaStore(): BetaStore {
  return {
    enabled: true,
    visibleSections: { clipboard: false, backup: false, general: true, shortcuts: true, history: true },
    visibleSettings: {
      general: {
        autoStart: true,
        silentStart: false,
        showMenubarIcon: false,
        showTaskbarIcon: false,
        theme: true,
        language: true,
        update: false,
      },
      shortcuts: { openClipboard: true, openSettings: true, quickPaste: true, pastePlain: false },
    },
    defaults: { history: { duration: 3, maxCount: 30 } },
    disabledSettings: { history: true },
  };
}

export const globalStore = proxy<GlobalStore>(defaultGlobalStore());
export const betaStore = proxy<BetaStore>(defaultBetaStore());

const own = (o: unknown, k: string): unknown =>
  o !== null && typeof o === 'object' && Object.prototype.hasOwnProperty.call(o, k) ? (o as Record<string, unknown>)[k] : undefined;

export function isSectionVisible(section: string): unknown {
  if (!betaStore.enabled) return true;
  return own(betaStore.visibleSections, section) ?? false;
}

export function isSettingVisible(section: string, key: string): boolean {
  if (!betaStore.enabled) return true;
  return Boolean(own(own(betaStore.visibleSettings, section), key) ?? false);
}

export function isSectionDisabled(section: string): unknown {
  return betaStore.enabled && (own(betaStore.disabledSettings, section) ?? false);
}

export function getSettingDefault(section: string, key: string): unknown {
  return own(own(betaStore.defaults, section), key);
}
