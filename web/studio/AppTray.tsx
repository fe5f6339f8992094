// The tray icon with its three-item menu: open the studio, restart, exit.
// Draws nothing in the page.
import { useEffect, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { Menu } from '../platform/menu';
import { resolveResource } from '../platform/path';
import { exit, relaunch } from '../platform/process';
import { TrayIcon } from '../platform/tray';
import { WINDOW_LABELS } from '../shell/common/constants';
import { useWatchStoreKey } from '../shell/hooks/storeWatch';
import { t } from '../shell/language/i18n';
import { globalStore } from '../shell/stores/stores';
import { isMacOS } from '../shell/common/values';
import { showWindowTab } from '../shell/windows/windows';
import { TrayController, type TrayMenuItem, type TrayService } from './trayIcon';

const showStudio = () => void showWindowTab(WINDOW_LABELS.PREFERENCE, 'home');

export function trayMenuItems(): TrayMenuItem[] {
  return [
    { text: t('component.tray.label.preference'), action: showStudio },
    // Failures reach the native log as unhandled rejections.
    { text: t('component.tray.label.relaunch'), action: () => void relaunch() },
    { text: t('component.tray.label.exit'), action: () => void exit(0) },
  ];
}

export const shellTray: TrayService = {
  getById: (id) => TrayIcon.getById(id),
  async create(o) {
    return TrayIcon.new({
      id: o.id,
      icon: o.iconPath,
      tooltip: o.tooltip,
      menu: o.menu as Menu,
      menuOnLeftClick: o.menuOnLeftClick,
      iconAsTemplate: o.iconAsTemplate,
      action: o.action,
    });
  },
  removeById: (id) => TrayIcon.removeById(id),
  buildMenu: (items) => Menu.new({ items: items.map((i) => ({ text: i.text, action: () => i.action() })) }),
  resolveResource,
};

export function AppTray() {
  const { i18n } = useTranslation();
  const tray = useMemo(
    () =>
      new TrayController(shellTray, {
        enabled: () => !!globalStore.app.showMenubarIcon,
        // The menu-bar icon and left-click menu of macOS are asked for; never taken on Linux.
        macOS: isMacOS,
        appName: () => globalStore.env.appName,
        appVersion: () => globalStore.env.appVersion,
        menuItems: trayMenuItems,
        onLeftClick: showStudio,
      }),
    [],
  );
  useEffect(() => {
    void tray.create();
    return () => void tray.remove();
  }, [tray]);
  useWatchStoreKey(globalStore.app, 'showMenubarIcon', (on) => void tray.followSetting(!!on));
  const language = i18n.language;
  useEffect(() => {
    void tray.rebuildMenu();
  }, [tray, language]);
  return null;
}
