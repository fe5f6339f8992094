import { afterEach, describe, expect, it, vi } from 'vitest';
import { TrayController, trayTooltip, type TrayCreateOptions, type TrayHandle, type TrayService } from './trayIcon';

const tick = () => new Promise((r) => setTimeout(r, 0));

/** A tray whose every call takes a turn, so that steps started together interleave. */
function fakeTray({ failCreate = false } = {}) {
  const icons = new Map<string, TrayHandle & { visible: boolean; menu: unknown }>();
  const created: TrayCreateOptions[] = [];
  const service: TrayService = {
    async getById(id) {
      await tick();
      return icons.get(id) ?? null;
    },
    async create(o) {
      await tick();
      if (failCreate) throw new Error('cannot read image assets/tray.ico');
      created.push(o);
      const icon = {
        visible: true,
        menu: o.menu,
        async setVisible(v: boolean) {
          icon.visible = v;
        },
        async setMenu(m: unknown) {
          icon.menu = m;
        },
      };
      icons.set(o.id, icon);
      return icon;
    },
    async removeById(id) {
      icons.delete(id);
    },
    async buildMenu(items) {
      await tick();
      return items.map((i) => i.text);
    },
    async resolveResource(p) {
      return `/opt/tervox/${p}`;
    },
  };
  return { service, icons, created };
}

function inputs(over: Partial<{ enabled: boolean; macOS: boolean; language: string; name: string; version: string }> = {}) {
  const s = { enabled: true, macOS: false, language: 'en', name: 'Tervox AI Studio', version: '0.1.0', ...over };
  const clicks: string[] = [];
  return {
    s,
    clicks,
    value: {
      enabled: () => s.enabled,
      macOS: () => s.macOS,
      appName: () => s.name,
      appVersion: () => s.version,
      menuItems: () =>
        (s.language === 'en' ? ['Preferences', 'Restart', 'Exit'] : ['העדפות', 'הפעל מחדש', 'יציאה']).map((text) => ({
          text,
          action: () => clicks.push(text),
        })),
      onLeftClick: () => clicks.push('left'),
    },
  };
}

afterEach(() => vi.restoreAllMocks());

describe('the tray icon', () => {
  it('ends with one icon when the mount steps race', async () => {
    const tray = fakeTray();
    const c = new TrayController(tray.service, inputs().value);
    await Promise.all([c.create(), c.followSetting(true), c.rebuildMenu(), c.create()]);
    expect(tray.created).toHaveLength(1);
    expect(tray.created[0]).toMatchObject({
      id: 'app-tray',
      iconPath: '/opt/tervox/assets/tray.ico',
      tooltip: 'Tervox AI Studio 0.1.0',
      menuOnLeftClick: false,
      iconAsTemplate: true,
      menu: ['Preferences', 'Restart', 'Exit'],
    });
  });

  it.each([
    ['', '0.1.0', 'Tervox AI 0.1.0'],
    ['Tervox AI Studio', '', 'Tervox AI Studio '],
  ])('tooltip of %j %j is %j', (name, version, tip) => {
    expect(trayTooltip(name, version)).toBe(tip);
  });

  it('creates nothing while the setting is off, and creates on turning it on', async () => {
    const tray = fakeTray();
    const i = inputs({ enabled: false });
    const c = new TrayController(tray.service, i.value);
    await Promise.all([c.create(), c.followSetting(false)]);
    expect(tray.created).toHaveLength(0);
    i.s.enabled = true;
    await c.followSetting(true);
    expect(tray.created).toHaveLength(1);
  });

  it('hides and shows the same icon as the setting changes', async () => {
    const tray = fakeTray();
    const i = inputs();
    const c = new TrayController(tray.service, i.value);
    await c.create();
    await c.followSetting(false);
    expect(tray.icons.get('app-tray')!.visible).toBe(false);
    await c.followSetting(true);
    expect(tray.icons.get('app-tray')!.visible).toBe(true);
    expect(tray.created).toHaveLength(1);
  });

  it('gives the icon a menu in the new language and keeps the tooltip', async () => {
    const tray = fakeTray();
    const i = inputs();
    const c = new TrayController(tray.service, i.value);
    await c.create();
    i.s.language = 'he';
    await c.rebuildMenu();
    expect(tray.icons.get('app-tray')!.menu).toEqual(['העדפות', 'הפעל מחדש', 'יציאה']);
    expect(tray.created[0].tooltip).toBe('Tervox AI Studio 0.1.0');
  });

  it.each([
    [false, 'Left', ['left']],
    [false, 'Right', []],
    [true, 'Left', []],
  ])('macOS %j, %s click shows the studio: %j', async (macOS, button, clicks) => {
    const tray = fakeTray();
    const i = inputs({ macOS });
    await new TrayController(tray.service, i.value).create();
    tray.created[0].action({ button });
    expect(i.clicks).toEqual(clicks);
    expect(tray.created[0].menuOnLeftClick).toBe(macOS);
    expect(tray.created[0].iconPath).toBe(macOS ? '/opt/tervox/assets/tray-mac.ico' : '/opt/tervox/assets/tray.ico');
  });

  it('reports a failed creation and a failed look-up, and goes on without an icon', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const tray = fakeTray({ failCreate: true });
    const c = new TrayController(tray.service, inputs().value);
    await c.create();
    expect(errors).toHaveBeenCalledWith('Failed to create tray icon:', expect.any(Error));
    tray.service.getById = async () => {
      throw 'gone';
    };
    expect(await c.lookUp()).toBeNull();
    expect(errors).toHaveBeenCalledWith('Failed to get tray icon:', 'gone');
  });

  it('removes the icon with the page', async () => {
    const tray = fakeTray();
    const c = new TrayController(tray.service, inputs().value);
    await c.create();
    await c.remove();
    expect(tray.icons.size).toBe(0);
  });
});
