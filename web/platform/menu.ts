// Native menus. Menus and items are native resources; a click on an item
// comes back as "menu-event" carrying the item's id, which we route to the
// item's action here.
import { type CommandName, invoke, listen, type UnlistenFn } from './core';
import type { Image } from './image';
import type { Position } from './window';

const mn = <N extends CommandName<'menu'>>(name: N) => `plugin:menu|${name}` as const;

export const MENU_EVENT = 'menu-event';

export type ItemKind = 'Menu' | 'Submenu' | 'MenuItem' | 'Check' | 'Icon' | 'Predefined';
export interface ResourceRef {
  rid: number;
  kind: ItemKind;
}

type Action = (id: string) => void;
const actions = new Map<string, Action>();
let listening: Promise<UnlistenFn> | null = null;

function ensureListening() {
  listening ??= listen(MENU_EVENT, (m) => actions.get(m.payload)?.(m.payload));
  return listening;
}

let nextId = 0;
function freshId(): string {
  nextId += 1;
  return `menu-item-${Date.now().toString(36)}-${nextId}`;
}

async function create(kind: ItemKind, options: Record<string, unknown>, action?: Action) {
  if (action) await ensureListening();
  const r = await invoke(mn('new'), { kind, options });
  if (action) actions.set(r.id, action);
  return r;
}

abstract class MenuItemBase {
  constructor(readonly rid: number, readonly id: string, readonly kind: ItemKind) {}
  ref(): ResourceRef { return { rid: this.rid, kind: this.kind }; }
  text() { return invoke(mn('text'), { rid: this.rid, kind: this.kind }); }
  setText(text: string) { return invoke(mn('set_text'), { rid: this.rid, kind: this.kind, text }); }
  isEnabled() { return invoke(mn('is_enabled'), { rid: this.rid, kind: this.kind }); }
  setEnabled(enabled: boolean) {
    return invoke(mn('set_enabled'), { rid: this.rid, kind: this.kind, enabled });
  }
  setAccelerator(accelerator: string | null) {
    return invoke(mn('set_accelerator'), { rid: this.rid, kind: this.kind, accelerator });
  }
  close() {
    actions.delete(this.id);
    return invoke('plugin:resources|close', { rid: this.rid });
  }
}

export interface MenuItemOptions {
  id?: string;
  text: string;
  enabled?: boolean;
  accelerator?: string;
  action?: Action;
}

export class MenuItem extends MenuItemBase {
  static async new(o: MenuItemOptions): Promise<MenuItem> {
    const { action, ...rest } = o;
    const r = await create('MenuItem', { id: o.id ?? freshId(), ...rest }, action);
    return new MenuItem(r.rid, r.id, 'MenuItem');
  }
}

export interface CheckMenuItemOptions extends MenuItemOptions {
  checked?: boolean;
}

export class CheckMenuItem extends MenuItemBase {
  static async new(o: CheckMenuItemOptions): Promise<CheckMenuItem> {
    const { action, ...rest } = o;
    const r = await create('Check', { id: o.id ?? freshId(), ...rest }, action);
    return new CheckMenuItem(r.rid, r.id, 'Check');
  }
  isChecked() { return invoke(mn('is_checked'), { rid: this.rid }); }
  setChecked(checked: boolean) { return invoke(mn('set_checked'), { rid: this.rid, checked }); }
}

export interface IconMenuItemOptions extends MenuItemOptions {
  icon?: Image | number;
}

export class IconMenuItem extends MenuItemBase {
  static async new(o: IconMenuItemOptions): Promise<IconMenuItem> {
    const { action, icon, ...rest } = o;
    const r = await create('Icon', { id: o.id ?? freshId(), ...rest, icon: iconRid(icon) }, action);
    return new IconMenuItem(r.rid, r.id, 'Icon');
  }
  setIcon(icon: Image | number | null) {
    return invoke(mn('set_icon'), { rid: this.rid, kind: this.kind, icon: iconRid(icon) });
  }
}

function iconRid(icon: Image | number | null | undefined): number | null {
  if (icon == null) return null;
  return typeof icon === 'number' ? icon : icon.rid;
}

export type PredefinedKind = 'Separator';

export class PredefinedMenuItem extends MenuItemBase {
  static async new(o: { item: PredefinedKind; text?: string }): Promise<PredefinedMenuItem> {
    const r = await create('Predefined', { item: o.item, text: o.text });
    return new PredefinedMenuItem(r.rid, r.id, 'Predefined');
  }
}

/** Anything `Menu.new({items})` accepts: ready items, or plain descriptions of them. */
export type MenuItemLike =
  | MenuItemBase
  | Submenu
  | ({ item: PredefinedKind })
  | (CheckMenuItemOptions & { checked: boolean })
  | MenuItemOptions
  | (SubmenuOptions & { items: MenuItemLike[] });

async function toItem(x: MenuItemLike): Promise<MenuItemBase | Submenu> {
  if (x instanceof MenuItemBase || x instanceof Submenu) return x;
  if ('item' in x) return PredefinedMenuItem.new(x);
  if ('items' in x) return Submenu.new(x as SubmenuOptions);
  if ('checked' in x && typeof x.checked === 'boolean') return CheckMenuItem.new(x);
  return MenuItem.new(x as MenuItemOptions);
}

abstract class MenuContainer {
  constructor(readonly rid: number, readonly id: string, readonly kind: 'Menu' | 'Submenu') {}
  ref(): ResourceRef { return { rid: this.rid, kind: this.kind }; }

  private async refs(items: MenuItemLike | MenuItemLike[]) {
    const list = Array.isArray(items) ? items : [items];
    const made = await Promise.all(list.map(toItem));
    return made.map((i) => i.ref());
  }
  async append(items: MenuItemLike | MenuItemLike[]) {
    await invoke(mn('append'), { rid: this.rid, kind: this.kind, items: await this.refs(items) });
  }
  async prepend(items: MenuItemLike | MenuItemLike[]) {
    await invoke(mn('prepend'), { rid: this.rid, kind: this.kind, items: await this.refs(items) });
  }
  async insert(items: MenuItemLike | MenuItemLike[], position: number) {
    await invoke(mn('insert'), { rid: this.rid, kind: this.kind, items: await this.refs(items), position });
  }
  remove(item: { ref(): ResourceRef }) {
    return invoke(mn('remove'), { rid: this.rid, kind: this.kind, item: item.ref() });
  }
  removeAt(position: number) {
    return invoke(mn('remove_at'), {
      rid: this.rid, kind: this.kind, position,
    });
  }
  items() { return invoke(mn('items'), { rid: this.rid, kind: this.kind }); }
  get(id: string) {
    return invoke(mn('get'), { rid: this.rid, kind: this.kind, id });
  }
  /**
   * Shows the menu as a context menu at `at` (logical pixels of the window) or
   * at the cursor, laid out in `direction` (the page's language direction).
   */
  popup(at?: Position, window?: string, direction?: 'ltr' | 'rtl') {
    return invoke(mn('popup'), {
      rid: this.rid, kind: this.kind, at: at ?? null, window: window ?? null, ...(direction ? { direction } : {}),
    });
  }
  close() { return invoke('plugin:resources|close', { rid: this.rid }); }
}

export interface MenuOptions {
  id?: string;
  items?: MenuItemLike[];
}

export class Menu extends MenuContainer {
  static async new(o: MenuOptions = {}): Promise<Menu> {
    const r = await invoke(mn('new'), { kind: 'Menu', options: { id: o.id } });
    const m = new Menu(r.rid, r.id, 'Menu');
    if (o.items?.length) await m.append(o.items);
    return m;
  }
  setAsAppMenu() { return invoke(mn('set_as_app_menu'), { rid: this.rid }); }
  setAsWindowMenu(window?: string) {
    return invoke(mn('set_as_window_menu'), { rid: this.rid, window: window ?? null });
  }
}

export interface SubmenuOptions {
  id?: string;
  text: string;
  enabled?: boolean;
  items?: MenuItemLike[];
}

export class Submenu extends MenuContainer {
  static async new(o: SubmenuOptions): Promise<Submenu> {
    const r = await invoke(mn('new'), {
      kind: 'Submenu', options: { id: o.id, text: o.text, enabled: o.enabled },
    });
    const m = new Submenu(r.rid, r.id, 'Submenu');
    if (o.items?.length) await m.append(o.items);
    return m;
  }
}
