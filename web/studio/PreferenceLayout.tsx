// The studio window's page: sidebar, header and the content area that
// shows the page of the current view; also the tray icon, the studio
// shortcut and the broadcast and saving of every settings change.
import { useEffect, useMemo, useRef, useState } from 'react';
import { snapshot, subscribe, useSnapshot } from 'valtio';
import './studio.css';
import { emit } from '../platform/core';
import { APP_EVENTS, WINDOW_LABELS } from '../shell/common/constants';
import { useDirection } from '../shell/theme/direction';
import { debounce, useAppEvent } from '../shell/hooks/events';
import { useGlobalShortcut } from '../shell/hooks/shortcuts';
import { logger } from '../shell/common/logger';
import { saveStore } from '../shell/stores/storeFile';
import { clipboardStore } from '../clipboard';
import { globalStore } from '../shell/stores/stores';
import { plainPromptsStore, promptsStore } from '../prompts';
import { showPreferenceHome, showWindowTab } from '../shell/windows/windows';
import { AuthOverlay, HEADER_CONTROLS, headerFallback, useAuth } from './accountSlots';
import { ErrorBoundary, FaultNotice } from '../shell/components/ErrorBoundary';
import { AppTray } from './AppTray';
import { PageCrashNotices } from './PageCrashNotices';
import { isPageReady, pageKey, preparePage, renderView } from './pages';
import { createViewSwitch } from './viewSwitch';
import { isRegistrable } from '../shell/common/shortcutKeys';
import { INITIAL_SIDEBAR, clickChild, clickGroup, clickSingle, followView, type SidebarState, type Step } from './sidebar';
import { Sidebar } from './Sidebar';
import { startWelcomeTour } from '../dashboard';
import { resolveView } from './views';
import { useStudioTitle } from './studioTitle';

/** Tells every window of a settings change and writes the settings file. */
export function handleStoreChanged(): void {
  logger.debug('PreferenceLayout: Store changed, emitting update event');
  // Plain copies: the page's channel to native code cannot carry the stores' proxies.
  void emit(APP_EVENTS.STORE_CHANGED, {
    globalStore: snapshot(globalStore),
    clipboardStore: snapshot(clipboardStore),
    promptsStore: plainPromptsStore(),
  });
  void saveStore();
}

/**
 * Whether this start came from the log-on entry; the studio always shows itself.
 * Kept as the product defines it: always false, and the native is_autostart is not asked.
 */
export async function isAutostartLaunch(): Promise<boolean> {
  return false;
}

/**
 * False until the studio's frame (sidebar, header, login screen) has been
 * painted once: the content page, the largest part of the first render,
 * follows in the next frame instead of holding up the first.
 */
export function useFramePainted(): boolean {
  const [painted, setPainted] = useState(false);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setPainted(true), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, []);
  return painted;
}

export function PreferenceLayout() {
  const { direction } = useDirection();
  const { isAuthenticated } = useAuth();
  const [state, setViewState] = useState<SidebarState>(INITIAL_SIDEBAR);
  // A page's code loads the first time it is shown: until then the studio
  // keeps showing the page it has, sidebar and all.
  const views = useMemo(
    () =>
      createViewSwitch<SidebarState>({
        initial: INITIAL_SIDEBAR,
        apply: setViewState,
        isReady: (s) => isPageReady(resolveView(s.view).page),
        prepare: (s) => preparePage(resolveView(s.view).page),
      }),
    [],
  );
  const setState = views.change;
  const content = useRef<HTMLDivElement>(null);
  const framePainted = useFramePainted();
  const { preference } = useSnapshot(globalStore).shortcut;
  useStudioTitle();

  const scrollToTop = useMemo(
    () => debounce(() => content.current?.scrollTo({ top: 0, behavior: 'smooth' }), 50),
    [],
  );
  const apply = ({ state: next, scroll }: Step) => {
    setState((prev) => (prev.view === next.view && prev.openGroup === next.openGroup ? prev : next));
    if (scroll) scrollToTop();
  };

  useAppEvent(APP_EVENTS.WINDOW_VIEW_CHANGE, (m) => {
    const { windowLabel, view } = m.payload;
    if (windowLabel !== WINDOW_LABELS.PREFERENCE || typeof view !== 'string') return;
    logger.debug('PreferenceLayout: Changing view', view);
    // Counted on the page, so a switch to the view already shown leaves a mark too.
    const wrapper = content.current;
    if (wrapper) wrapper.dataset.viewChanges = String(Number(wrapper.dataset.viewChanges ?? 0) + 1);
    setState((prev) => followView(prev, view));
  });

  logger.info('Shortcut.preference process: Registering shortcut', { shortcutKey: preference });
  // A modifier-only or unknown combination is never handed to the global-shortcut module.
  useGlobalShortcut(() => void showPreferenceHome(), [isRegistrable(preference) ? preference : '']);

  useEffect(() => {
    void (async () => {
      logger.info('PreferenceLayout: Initializing component');
      const autostart = await isAutostartLaunch();
      logger.debug('PreferenceLayout: Autostart status', { autostart });
      if (!autostart && !globalStore.app.silentStart) {
        logger.debug('PreferenceLayout: Showing preference window with home tab');
        void showWindowTab(WINDOW_LABELS.PREFERENCE, 'home');
      }
      void startWelcomeTour();
    })();
  }, []);

  useEffect(() => {
    // Changes of several stores in one turn make one run.
    let pending = false;
    const schedule = () => {
      if (pending) return;
      pending = true;
      queueMicrotask(() => {
        pending = false;
        handleStoreChanged();
      });
    };
    const stops = [globalStore, clipboardStore, promptsStore].map((s) => subscribe(s, schedule));
    return () => stops.forEach((stop) => stop());
  }, []);

  const resolved = resolveView(state.view);
  return (
    <div
      data-route="preference"
      className="preference-layout flex w-full h-screen overflow-hidden"
      dir={direction}
      style={{ background: 'var(--bg-primary, #ffffff)' }}
    >
      <Sidebar
        state={state}
        signedIn={isAuthenticated}
        onSingle={(view) => apply(clickSingle(state, view))}
        onGroup={(group) => {
          logger.debug('PreferenceLayout: Parent item clicked', { parentKey: group.key });
          apply(clickGroup(state, group));
        }}
        onChild={(group, child) => {
          logger.debug('PreferenceLayout: Child item clicked', { parentKey: group.key, childKey: child });
          apply(clickChild(state, group.key, child));
        }}
      />
      <div className="flex flex-col flex-1 min-w-0 h-full" style={{ borderInlineStart: '1px solid var(--border-color)' }}>
        <header
          className="preference-header flex items-center justify-end gap-12"
          style={{ padding: '16px 24px', minHeight: 40, borderBottom: '1px solid var(--border-color, #f0f0f0)' }}
        >
          {HEADER_CONTROLS.map((Control, i) => {
            const Fallback = headerFallback(Control);
            return (
              <ErrorBoundary key={i} where="A control of the studio's header" fallback={() => (Fallback ? <Fallback /> : null)}>
                <Control />
              </ErrorBoundary>
            );
          })}
        </header>
        <div ref={content} className="content-wrapper" data-view={state.view}>
          {/* Another page is a fresh start for the boundary; views that keep the page keep it. */}
          <ErrorBoundary key={pageKey(resolved)} where={`The studio's view ${state.view}`} fallback={(retry) => <FaultNotice retry={retry} />}>
            {framePainted ? renderView(resolved) : null}
          </ErrorBoundary>
        </div>
      </div>
      <AppTray />
      <PageCrashNotices />
      {AuthOverlay && <AuthOverlay />}
    </div>
  );
}
