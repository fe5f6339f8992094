// The window geometry file ".window-state.json": one entry per window label,
// in physical pixels, saved when the window loses the focus.
import { useEffect } from 'react';
import { exists, readTextFile, writeTextFile } from '../../platform/fs';
import { getCurrentWindow } from '../../platform/window';
import { useWindowFocus } from '../hooks/events';
import { getWindowStateFilePath } from '../common/paths';
import { serialQueue } from '../stores/serialQueue';
import { isObject } from '../../i18n/tree';

export type Geometry = Partial<{ type: string; x: number; y: number; width: number; height: number }> &
  Record<string, unknown>;

const appWindow = getCurrentWindow();
const record: Geometry = {};
const saves = serialQueue();


/** The file's entries; a missing or damaged file counts as empty and is replaced by the next save. */
async function readStates(): Promise<Record<string, unknown>> {
  const path = await getWindowStateFilePath();
  if (!(await exists(path))) return {};
  try {
    const parsed: unknown = JSON.parse(await readTextFile(path));
    return isObject(parsed) ? parsed : {};
  } catch {
    return {};
  }
}

/** What to apply from a stored entry: a position only with both numbers, a size only when neither side is 0. */
export function geometryToApply(entry: Geometry) {
  const num = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
  return {
    position: num(entry.x) && num(entry.y) ? { x: entry.x, y: entry.y } : null,
    size: num(entry.width) && num(entry.height) && entry.width !== 0 && entry.height !== 0
      ? { width: entry.width, height: entry.height }
      : null,
  };
}

export function recordEvent(target: Geometry, payload: Record<string, unknown>): void {
  if (!('type' in target)) target.type = 'Physical';
  Object.assign(target, payload);
}

export function saveState(): Promise<void> {
  return saves(async () => {
    const states = await readStates();
    states[appWindow.label] = { ...record };
    await writeTextFile(await getWindowStateFilePath(), JSON.stringify(states, null, 2));
  });
}

export async function restoreState(): Promise<void> {
  const entry = (await readStates())[appWindow.label];
  if (isObject(entry)) Object.assign(record, entry);
  const { position, size } = geometryToApply(record);
  if (position) void appWindow.setPosition(position).catch(() => {});
  if (size) void appWindow.setSize(size).catch(() => {});
}

let recording = false;

function startRecording() {
  if (recording) return;
  recording = true;
  const take = async (payload: Record<string, unknown>) => {
    if (await appWindow.isMinimized().catch(() => false)) return;
    recordEvent(record, payload);
  };
  void appWindow.onMoved((p) => void take({ ...p }));
  void appWindow.onResized((s) => void take({ ...s }));
}

export function useWindowState() {
  useEffect(startRecording, []);
  useWindowFocus({ onBlur: () => void saveState() });
  return { saveState, restoreState };
}
