// The tray icon's life: created once, shown or hidden with its setting, its
// menu rebuilt in the current language, removed with the studio page.
// The native side is reached through the small service below.

export const TRAY_ID = 'app-tray';

export interface TrayMenuItem {
  text: string;
  action: () => void;
}

export interface TrayHandle {
  setVisible(visible: boolean): Promise<unknown>;
  setMenu(menu: unknown): Promise<unknown>;
}

export interface TrayCreateOptions {
  id: string;
  iconPath: string;
  tooltip: string;
  iconAsTemplate: boolean;
  menuOnLeftClick: boolean;
  menu: unknown;
  action: (event: { button: string }) => void;
}

export interface TrayService {
  getById(id: string): Promise<TrayHandle | null>;
  create(options: TrayCreateOptions): Promise<TrayHandle>;
  removeById(id: string): Promise<void>;
  buildMenu(items: TrayMenuItem[]): Promise<unknown>;
  resolveResource(path: string): Promise<string>;
}

export interface TrayInputs {
  enabled(): boolean;
  macOS(): boolean;
  appName(): string | undefined;
  appVersion(): string | undefined;
  /** The three menu entries, texts in the current language. */
  menuItems(): TrayMenuItem[];
  /** A left click outside macOS. */
  onLeftClick(): void;
}

export function trayTooltip(appName?: string, appVersion?: string): string {
  return `${appName || 'Tervox AI'} ${appVersion || ''}`;
}

export function trayIconPath(macOS: boolean): string {
  return macOS ? 'assets/tray-mac.ico' : 'assets/tray.ico';
}

export class TrayController {
  private creating: Promise<void> | null = null;

  constructor(private readonly service: TrayService, private readonly inputs: TrayInputs) {}

  async lookUp(): Promise<TrayHandle | null> {
    try {
      return await this.service.getById(TRAY_ID);
    } catch (e) {
      console.error('Failed to get tray icon:', e);
      return null;
    }
  }

  /** Makes the icon unless it exists; a creation under way is joined, never doubled. */
  create(): Promise<void> {
    if (!this.inputs.enabled()) return Promise.resolve();
    this.creating ??= this.createOnce().finally(() => {
      this.creating = null;
    });
    return this.creating;
  }

  private async createOnce(): Promise<void> {
    try {
      if (await this.lookUp()) return;
      const { inputs, service } = this;
      const macOS = inputs.macOS();
      const menu = await service.buildMenu(inputs.menuItems());
      const iconPath = await service.resolveResource(trayIconPath(macOS));
      await service.create({
        id: TRAY_ID,
        iconPath,
        tooltip: trayTooltip(inputs.appName(), inputs.appVersion()),
        iconAsTemplate: true,
        menuOnLeftClick: macOS,
        menu,
        action: (event) => {
          // On macOS the left click opens the menu instead.
          if (!macOS && event.button === 'Left') inputs.onLeftClick();
        },
      });
    } catch (e) {
      console.error('Failed to create tray icon:', e);
    }
  }

  async followSetting(on: boolean): Promise<void> {
    const icon = await this.lookUp();
    if (icon) await icon.setVisible(on);
    else if (on) await this.create();
  }

  async rebuildMenu(): Promise<void> {
    const icon = await this.lookUp();
    if (icon) await icon.setMenu(await this.service.buildMenu(this.inputs.menuItems()));
  }

  async remove(): Promise<void> {
    if (await this.lookUp()) await this.service.removeById(TRAY_ID);
  }
}
