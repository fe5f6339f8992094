// Dragging files out of the calling window.
import { invoke } from './core';

export interface DragOptions {
  /** Absolute paths of the files to drag. */
  item: string[];
  /** Image file shown under the cursor. */
  icon: string;
}

export function startDrag({ item, icon }: DragOptions) {
  return invoke('plugin:drag|start_drag', { item, icon });
}
