// Pressing on the empty part of a region moves the window.
import type { MouseEvent } from 'react';
import { getCurrentWindow } from '../../platform/window';

export function onDragRegionMouseDown(e: MouseEvent): void {
  if (e.button !== 0 || e.target !== e.currentTarget) return;
  void getCurrentWindow().startDragging().catch(() => {});
}
