import { beforeEach, describe, expect, it, vi } from 'vitest';

const win = vi.hoisted(() => ({
  label: 'main',
  setPosition: vi.fn(async (_: unknown) => null),
  setSize: vi.fn(async (_: unknown) => null),
  isMinimized: vi.fn(async () => false),
  onMoved: vi.fn(),
  onResized: vi.fn(),
  onFocusChanged: vi.fn(),
}));

vi.mock('../../platform/fs', async () => (await import('../testing/fakeNative')).fs);
vi.mock('../../platform/app', async () => (await import('../testing/fakeNative')).app);
vi.mock('../../platform/path', async () => (await import('../testing/fakeNative')).path);
vi.mock('../../platform/window', () => ({ getCurrentWindow: () => win }));

import * as native from '../testing/fakeNative';
import { geometryToApply, recordEvent, restoreState, saveState, type Geometry } from './windowState';

const FILE = `${native.env.appData}/.window-state.json`;

beforeEach(() => {
  native.reset();
  vi.clearAllMocks();
});

describe('what a stored entry restores', () => {
  it.each([
    ['position and size', { x: 0, y: 0, width: 800, height: 600 }, { x: 0, y: 0 }, { width: 800, height: 600 }],
    ['negative coordinates', { x: -1920, y: -5 }, { x: -1920, y: -5 }, null],
    ['no size without width and height', { x: 10, y: 20 }, { x: 10, y: 20 }, null],
    ['no size when one side is 0', { x: 10, y: 20, width: 0, height: 600 }, { x: 10, y: 20 }, null],
    ['no position with only x', { x: 10, width: 800, height: 600 }, null, { width: 800, height: 600 }],
    ['nothing from texts', { x: '10', y: '20' }, null, null],
  ])('%s', (_, entry, position, size) => {
    expect(geometryToApply(entry as Geometry)).toEqual({ position, size });
  });
});

it('records fields in the order the events first set them', () => {
  const record: Geometry = {};
  recordEvent(record, { width: 1200, height: 800 });
  recordEvent(record, { x: 100, y: 200 });
  recordEvent(record, { x: 150, y: 250 });
  expect(JSON.stringify(record)).toBe('{"type":"Physical","width":1200,"height":800,"x":150,"y":250}');
});

describe('the geometry file', () => {
  it('restores this window and saves it back beside the other windows\u2019 entries', async () => {
    const others = { preference: { type: 'Physical', x: 1, y: 2, width: 960, height: 660 }, agent: { x: 5, y: 6 } };
    native.files.set(FILE, JSON.stringify({ ...others, main: { type: 'Physical', x: 30, y: 40, width: 350, height: 600 } }));
    await restoreState();
    expect(win.setPosition).toHaveBeenCalledWith({ x: 30, y: 40 });
    expect(win.setSize).toHaveBeenCalledWith({ width: 350, height: 600 });
    await saveState();
    const saved = JSON.parse(native.files.get(FILE)!);
    expect(saved).toEqual({ ...others, main: { type: 'Physical', x: 30, y: 40, width: 350, height: 600 } });
    expect(native.files.get(FILE)).toContain('\n  "preference": {\n    "type"');
  });

  it('treats a damaged file as empty and replaces it at the next save', async () => {
    native.files.set(FILE, '{"main": {"x": 1');
    await restoreState();
    await saveState();
    expect(Object.keys(JSON.parse(native.files.get(FILE)!))).toEqual(['main']);
  });
});
