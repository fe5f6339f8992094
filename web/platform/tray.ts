// The tray icon. Clicks come back as "tray-icon-event" and go to the
// icon's `action`.
import { type CommandName, invoke, listen, type UnlistenFn } from './core';
import { Image } from './image';
import type { Menu, Submenu } from './menu';
import type { Position } from './window';

const tr = <N extends CommandName<'tray'>>(name: N) => `plugin:tray|${name}` as const;

export const TRAY_ICON_EVENT = 'tray-icon-event';

export interface TrayIconEvent {
  id: string;
  type: 'Click' | 'DoubleClick';
  button: 'Left' | 'Right' | 'Middle';
  position: Position;
}

export interface TrayIconOptions {
  id?: string;
  /** An image, an image resource id, or the path of an image file. */
  icon?: Image | number | string;
  tooltip?: string;
  title?: string;
  menu?: Menu | Submenu;
  /** Whether a left click also opens the menu (default true). */
  menuOnLeftClick?: boolean;
  /** macOS draws the icon in the menu bar's colours. */
  iconAsTemplate?: boolean;
  action?: (event: TrayIconEvent) => void;
}

const actions = new Map<string, (event: TrayIconEvent) => void>();
let listening: Promise<UnlistenFn> | null = null;

function ensureListening() {
  listening ??= listen(TRAY_ICON_EVENT, (m) => actions.get(m.payload.id)?.(m.payload));
  return listening;
}

async function rid(icon: Image | number | string | null | undefined): Promise<number | null> {
  if (icon == null) return null;
  if (typeof icon === 'string') return (await Image.fromPath(icon)).rid;
  return typeof icon === 'number' ? icon : icon.rid;
}

export class TrayIcon {
  private constructor(readonly rid: number, readonly id: string) {}

  static async new(o: TrayIconOptions = {}): Promise<TrayIcon> {
    if (o.action) await ensureListening();
    const options: Record<string, unknown> = {};
    if (o.id !== undefined) options.id = o.id;
    if (o.icon !== undefined) options.icon = await rid(o.icon);
    if (o.tooltip !== undefined) options.tooltip = o.tooltip;
    if (o.title !== undefined) options.title = o.title;
    if (o.menu) options.menu = o.menu.ref();
    if (o.menuOnLeftClick !== undefined) options.showMenuOnLeftClick = o.menuOnLeftClick;
    if (o.iconAsTemplate !== undefined) options.iconAsTemplate = o.iconAsTemplate;
    const r = await invoke(tr('new'), { options });
    if (o.action) actions.set(r.id, o.action);
    return new TrayIcon(r.rid, r.id);
  }

  /** The live icon with `id`, or null. */
  static async getById(id: string): Promise<TrayIcon | null> {
    const r = await invoke(tr('get_by_id'), { id });
    return r == null ? null : new TrayIcon(r, id);
  }
  static async removeById(id: string): Promise<void> {
    actions.delete(id);
    await invoke(tr('remove_by_id'), { id });
  }

  async setIcon(icon: Image | number | string | null) {
    await invoke(tr('set_icon'), { rid: this.rid, icon: await rid(icon) });
  }
  setMenu(menu: Menu | Submenu | null) {
    return invoke(tr('set_menu'), { rid: this.rid, menu: menu ? menu.ref() : null });
  }
  setTooltip(tooltip: string | null) { return invoke(tr('set_tooltip'), { rid: this.rid, tooltip }); }
  setTitle(title: string | null) { return invoke(tr('set_title'), { rid: this.rid, title }); }
  setVisible(visible: boolean) { return invoke(tr('set_visible'), { rid: this.rid, visible }); }
  setShowMenuOnLeftClick(onLeft: boolean) {
    return invoke(tr('set_show_menu_on_left_click'), { rid: this.rid, onLeft });
  }
  setIconAsTemplate(asTemplate: boolean) {
    return invoke(tr('set_icon_as_template'), { rid: this.rid, asTemplate });
  }
  setTempDirPath(path: string | null) { return invoke(tr('set_temp_dir_path'), { rid: this.rid, path }); }
  /** Sets the click handler. */
  async setAction(action: ((event: TrayIconEvent) => void) | null) {
    if (action) {
      await ensureListening();
      actions.set(this.id, action);
    } else actions.delete(this.id);
  }
  async close() {
    actions.delete(this.id);
    await invoke('plugin:resources|close', { rid: this.rid });
  }
}
