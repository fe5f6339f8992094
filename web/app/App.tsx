// The page's root: runs the start-up sequence once, then shows the route.
import { useEffect, useState, type ReactNode } from 'react';
import { App as KitApp, ConfigProvider } from 'antd';
import { RouterProvider } from 'react-router-dom';
import { useSnapshot } from 'valtio';
import { currentWindowLabel } from '../platform/core';
import { error as nativeLogError } from '../platform/log';
import { open as openExternal } from '../platform/shell';
import { APP_EVENTS } from '../shell/common/constants';
import { DirectionProvider, DocumentDirection, useDirection } from '../shell/theme/direction';
import { useAppEvent } from '../shell/hooks/events';
import { useKeyBinding } from '../shell/hooks/keyBinding';
import { useWatchStoreKey } from '../shell/hooks/storeWatch';
import { changeLanguage, getComponentLocale } from '../shell/language/i18n';
import { rejectionMessage } from '../shell/common/logger';
import { hasOpenDialog, hasOpenPopup } from '../shell/common/popups';
import type { AppRouter } from './routes';
import { restoreStore } from '../shell/stores/storeFile';
import { globalStore } from '../shell/stores/stores';
import { ensureApiResponsesTable, initializeApiResponsesStore } from '../ai';
import { initializeGalleryForStartup } from '../prompts';
import { kitTheme } from '../shell/theme/theme';
import { isUrl } from '../shell/common/values';
import { hideWindow, showWindow } from '../shell/windows/windows';
import { restoreState, useWindowState } from '../shell/windows/windowState';

function reportToNativeLog(reason: unknown): void {
  nativeLogError(rejectionMessage(reason)).catch(() => {});
}

/** Runs the steps one after another; a failed step is logged and the next still runs. */
export async function runStartUp(steps: Array<() => Promise<unknown>>, report = reportToNativeLog): Promise<void> {
  for (const step of steps) {
    try {
      await step();
    } catch (e) {
      report(e);
    }
  }
}

/**
 * The page's start-up before it shows its route: chains that share nothing
 * run at once, so their native calls overlap instead of queueing; within a
 * chain the steps still run in order.
 */
export const START_UP_CHAINS: ReadonlyArray<ReadonlyArray<() => Promise<unknown>>> = [
  [restoreState],
  [restoreStore],
  [ensureApiResponsesTable, initializeApiResponsesStore],
  // The gallery never holds the first draw: its download replaces the lists when it ends.
  [async () => initializeGalleryForStartup()],
];

export async function startUp(chains = START_UP_CHAINS, report = reportToNativeLog): Promise<void> {
  await Promise.all(chains.map((steps) => runStartUp([...steps], report)));
}

/**
 * The external address a clicked link opens, or null. Only web pages leave
 * the program: links inside copied content must not open local files.
 */
export function externalLinkTarget(href: string, base: string): string | null {
  let full: URL;
  try {
    full = new URL(href, base);
  } catch {
    return null;
  }
  if (full.protocol !== 'http:' && full.protocol !== 'https:') return null;
  return isUrl(full.href) ? full.href : null;
}

function onPageClick(e: MouseEvent) {
  const anchor = (e.target as Element | null)?.closest?.('a');
  if (!anchor || anchor.target === '_blank') return;
  e.preventDefault();
  const target = externalLinkTarget(anchor.getAttribute('href') ?? '', location.href);
  if (target) void openExternal(target);
}

const suppressContextMenu = (e: Event) => e.preventDefault();
const forwardRejection = (e: PromiseRejectionEvent) => reportToNativeLog(e.reason);

/** The kit's locale, colours and direction, from the appearance settings. */
function KitConfig({ language, isDark, children }: { language: string | null; isDark: boolean; children: ReactNode }) {
  const { direction } = useDirection();
  return (
    <ConfigProvider
      direction={direction}
      locale={getComponentLocale(language)}
      theme={kitTheme(isDark)}
    >
      {children}
    </ConfigProvider>
  );
}

/** `started`: the start-up, begun before the first render so that its calls overlap it. */
export function App({ router, started }: { router: AppRouter; started: Promise<void> }) {
  const [ready, setReady] = useState(false);
  const { language, isDark } = useSnapshot(globalStore).appearance;
  useWindowState();

  useEffect(() => {
    void started.then(() => {
      performance.mark('start-up done');
      setReady(true);
    });
  }, [started]);

  useWatchStoreKey(globalStore.appearance, 'language', (tag) => {
    if (typeof tag === 'string') void changeLanguage(tag);
  });
  useWatchStoreKey(globalStore.appearance, 'isDark', (dark) => {
    document.documentElement.classList.toggle('dark', !!dark);
  });
  useAppEvent(APP_EVENTS.SHOW_WINDOW, (m) => {
    if (m.payload === currentWindowLabel()) showWindow();
  });
  useKeyBinding(['esc', 'meta.w'], (_e, key) => {
    if (key === 'esc' && (hasOpenDialog() || hasOpenPopup())) return;
    hideWindow();
  });

  useEffect(() => {
    document.addEventListener('contextmenu', suppressContextMenu);
    document.addEventListener('click', onPageClick);
    window.addEventListener('unhandledrejection', forwardRejection);
    return () => {
      document.removeEventListener('contextmenu', suppressContextMenu);
      document.removeEventListener('click', onPageClick);
      window.removeEventListener('unhandledrejection', forwardRejection);
    };
  }, []);

  return (
    <DirectionProvider>
      <DocumentDirection />
      <KitConfig language={language} isDark={isDark}>
        {/* No wrapper element: the page shows nothing until it is ready. */}
        <KitApp component={false}>{ready ? <RouterProvider router={router} /> : null}</KitApp>
      </KitConfig>
    </DirectionProvider>
  );
}
