import { beforeEach, describe, expect, it, vi } from 'vitest';

const win = vi.hoisted(() => ({
  label: 'main',
  innerSize: vi.fn(async () => ({ width: 400, height: 600 })),
  outerSize: vi.fn(async () => ({ width: 400, height: 600 })),
  currentMonitor: vi.fn(async () => ({ scaleFactor: 1 })),
  scaleFactor: vi.fn(async () => 1),
  isVisible: vi.fn(async () => false),
  setLogicalPosition: vi.fn(async (_: { x: number; y: number }) => null),
  setLogicalSize: vi.fn(async (_: { width: number; height: number }) => null),
}));
const screen = vi.hoisted(() => ({
  monitors: [] as unknown[],
  cursor: { x: 0, y: 0 } as { x: number; y: number } | null,
}));

vi.mock('../../platform/core', async (orig) => ({ ...(await orig<object>()), ...(await import('../testing/fakeNative')).core }));
vi.mock('../../platform/window', () => ({
  getCurrentWindow: () => win,
  primaryMonitor: async () => screen.monitors[0] ?? null,
  availableMonitors: async () => screen.monitors,
  cursorPosition: async () => {
    if (!screen.cursor) throw 'no pointer device';
    return screen.cursor;
  },
}));

import * as native from '../testing/fakeNative';
import { resetStores } from '../testing/mocks';
import { globalStore } from '../stores/stores';
import {
  dockPlacement,
  findCursorMonitor,
  floatPlacement,
  formatViewFor,
  positionWindow,
  registerPlacement,
  toggleWindowVisibleClipboard,
  type CursorMonitor,
  type Placement,
} from './windows';

// The settings a feature hands in, as the clipboard does with its own.
const placement: Placement = { style: 'float', position: 'follow', backTop: true };

const monitor = (x: number, y: number, width: number, height: number, scaleFactor = 1) => ({
  name: null,
  position: { x, y },
  size: { width, height },
  scaleFactor,
  workArea: { position: { x, y }, size: { width, height } },
});

const under = (m: ReturnType<typeof monitor>, cursorX: number, cursorY: number): CursorMonitor => ({
  name: null,
  scaleFactor: 1,
  position: m.position,
  size: m.size,
  cursorX,
  cursorY,
});

beforeEach(() => {
  native.reset();
  resetStores();
  vi.clearAllMocks();
  Object.assign(placement, { style: 'float', position: 'follow', backTop: true });
  registerPlacement(() => placement);
});

describe('float placement on a 1920×1080 monitor, window 400×600', () => {
  const m = monitor(0, 0, 1920, 1080);
  it.each([
    ['follow: at the cursor', 'follow', 100, 100, { x: 100, y: 100 }],
    ['follow: pulled back from the right and bottom edges', 'follow', 1800, 900, { x: 1520, y: 480 }],
    ['center: wherever the cursor is', 'center', 1800, 900, { x: 760, y: 240 }],
  ])('%s', (_, position, cx, cy, expected) => {
    expect(floatPlacement(under(m, cx, cy), 400, 600, position)).toEqual(expected);
  });

  it('rounds halves up when centring', () => {
    expect(floatPlacement(under(monitor(0, 0, 1366, 768), 5, 5), 401, 600, 'center').x).toBe(483);
  });
});

describe('dock placement', () => {
  it.each([
    [monitor(1920, 0, 1280, 720), { position: { x: 1920, y: 320 }, size: { width: 1280, height: 400 } }],
    [monitor(0, 1080, 1920, 1080), { position: { x: 0, y: 1760 }, size: { width: 1920, height: 400 } }],
  ])('a strip 400 high along the bottom of %j', (m, expected) => {
    expect(dockPlacement(under(m, m.position.x, m.position.y))).toEqual(expected);
  });
});

describe('the monitor under the cursor', () => {
  const left = monitor(0, 0, 1920, 1080);
  const right = monitor(3840, 0, 2560, 1440, 2); // logical 1920,0 1280×720

  it.each([
    ['on the first monitor', { x: 100, y: 100 }, 0],
    ['on the edge, which counts', { x: 1920, y: 1080 }, 0],
    ['on the scaled second monitor, in its logical units', { x: 2500, y: 700 }, 1],
  ])('%s', (_, cursor, index) => {
    const found = findCursorMonitor(left, [left, right], cursor);
    const m = [left, right][index];
    expect(found?.position).toEqual({ x: m.position.x / m.scaleFactor, y: m.position.y / m.scaleFactor });
    expect(found?.cursorX).toBe(cursor.x);
  });

  it('is none when the cursor is on no monitor, or there are none', () => {
    expect(findCursorMonitor(left, [left], { x: 5000, y: 5000 })).toBeNull();
    expect(findCursorMonitor(null, [left], { x: 1, y: 1 })).toBeNull();
    expect(findCursorMonitor(left, [], { x: 1, y: 1 })).toBeNull();
  });
});

describe('positionWindow', () => {
  beforeEach(() => {
    screen.monitors = [monitor(0, 0, 1920, 1080)];
    screen.cursor = { x: 1800, y: 900 };
  });

  it('places the calling window and sends the list back to its top', async () => {
    await positionWindow('main');
    expect(native.emitted.map((e) => e.event)).toEqual(['activate-back-top']);
    expect(win.setLogicalPosition).toHaveBeenCalledWith({ x: 1520, y: 480 }, 1);
  });

  // A 960×660 studio with a 1 px border and a 20 px title bar: the frame,
  // not only the client area, stays inside the monitor.
  it.each([
    ['framed, follow: pulled back by the frame', 'follow', { width: 962, height: 681 }, { x: 958, y: 399 }],
    ['framed, center: the frame centred', 'center', { width: 962, height: 681 }, { x: 479, y: 200 }],
    ['not framed yet: the client area', 'follow', { width: 960, height: 660 }, { x: 960, y: 420 }],
  ] as const)('a %s', async (_, position, outer, expected) => {
    placement.position = position;
    win.innerSize.mockResolvedValueOnce({ width: 960, height: 660 });
    win.outerSize.mockResolvedValueOnce(outer);
    await positionWindow('main');
    expect(win.setLogicalPosition).toHaveBeenCalledWith(expected, 1);
  });

  it('does nothing for another window', async () => {
    await positionWindow('agent');
    expect(native.emitted).toEqual([]);
    expect(win.setLogicalPosition).not.toHaveBeenCalled();
  });

  it('neither moves nor emits with position "remember"', async () => {
    placement.position = 'remember';
    await positionWindow('main');
    expect(native.emitted).toEqual([]);
    expect(win.setLogicalPosition).not.toHaveBeenCalled();
  });

  it('docks: full width, 400 high, at the bottom', async () => {
    placement.style = 'dock';
    placement.backTop = false;
    await positionWindow('main');
    expect(win.setLogicalSize).toHaveBeenCalledWith({ width: 1920, height: 400 }, 1);
    expect(win.setLogicalPosition).toHaveBeenCalledWith({ x: 0, y: 680 }, 1);
    expect(native.emitted).toEqual([]);
  });

  it.each([
    ['no monitors: silent, even when the pointer cannot be read', [], false],
    ['monitors but no pointer: logged', [monitor(0, 0, 1920, 1080)], true],
  ])('an unreadable cursor with %s', async (_, monitors, logged) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    screen.monitors = monitors;
    screen.cursor = null;
    await expect(positionWindow('main')).resolves.toBeUndefined();
    expect(win.setLogicalPosition).not.toHaveBeenCalled();
    expect(error.mock.calls.length > 0).toBe(logged);
  });

  it('logs a failing window command and does not pass it on', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    win.setLogicalPosition.mockRejectedValueOnce('no window');
    await expect(positionWindow('main')).resolves.toBeUndefined();
    expect(error).toHaveBeenCalledWith('[ERROR] Failed to position window', { label: 'main', error: 'no window' });
  });
});

describe('the view sent to a window', () => {
  it.each([
    ['preference', 'prompts', 'prompts/workspace'],
    ['preference', 'memory', 'memory/workspace'],
    ['preference', 'prompts/gallery', 'prompts/gallery'],
    ['preference', 'home', 'home'],
    ['main', 'memory', 'memory'],
  ])('%s, %s → %s', (label, view, expected) => {
    expect(formatViewFor(label, view)).toBe(expected);
  });
});

describe('the clipboard shortcut', () => {
  beforeEach(() => {
    screen.monitors = [monitor(0, 0, 1920, 1080)];
    screen.cursor = { x: 100, y: 100 };
    globalStore.env.platform = 'linux';
    vi.spyOn(console, 'info').mockImplementation(() => {});
    vi.spyOn(console, 'debug').mockImplementation(() => {});
  });

  it('places a hidden panel before showing it, then switches it to the clipboard view', async () => {
    win.isVisible.mockResolvedValueOnce(false);
    win.setLogicalPosition.mockImplementationOnce(async (p) => (native.invoked.push({ cmd: 'placed', args: p }), null));
    await toggleWindowVisibleClipboard();
    expect(native.invoked.map((c) => c.cmd)).toEqual(['placed', 'plugin:mor-window|show_window']);
    expect(win.setLogicalPosition).toHaveBeenCalledWith({ x: 100, y: 100 }, 1);
    expect(native.emitted).toEqual([
      { event: 'activate-back-top', payload: undefined },
      { event: 'window-view-reset', payload: { windowLabel: 'main' } },
      { event: 'window-view-change', payload: { windowLabel: 'main', view: 'clipboard' } },
    ]);
  });

  it('a second quick press asks whether the panel is shown only once the first has hidden it', async () => {
    // The panel stays shown until a hide has been asked for.
    const shown = async () => !native.invoked.some((c) => c.cmd === 'plugin:mor-window|hide_window');
    win.isVisible.mockImplementationOnce(shown).mockImplementationOnce(shown);
    await Promise.all([toggleWindowVisibleClipboard(), toggleWindowVisibleClipboard()]);
    expect(native.invoked.map((c) => c.cmd)).toEqual(['plugin:mor-window|hide_window', 'plugin:mor-window|show_window']);
  });

  it('hides a shown panel and sends nothing', async () => {
    win.isVisible.mockResolvedValueOnce(true);
    await toggleWindowVisibleClipboard();
    expect(native.invoked.map((c) => c.cmd)).toEqual(['plugin:mor-window|hide_window']);
    expect(native.emitted).toEqual([]);
    expect(win.setLogicalPosition).not.toHaveBeenCalled();
  });
});
