// Typed access to the webviews.
import { type CommandName, currentWindowLabel, invoke } from './core';
import type { Dimensions, Position } from './window';

const wv = <N extends CommandName<'webview'>>(name: N) => `plugin:webview|${name}` as const;

export interface WebviewInfo {
  label: string;
  windowLabel: string;
}

export class Webview {
  constructor(readonly label: string) {}
  /** Position in its window, physical pixels. */
  position() { return invoke(wv('webview_position'), { label: this.label }); }
  size() { return invoke(wv('webview_size'), { label: this.label }); }
}

export function getCurrentWebview(): Webview {
  // Each window holds one webview with the window's label.
  return new Webview(currentWindowLabel());
}

export function getAllWebviews() { return invoke(wv('get_all_webviews')); }

/** Opens or closes the calling webview's developer tools (when the build allows them). */
export function toggleDevtools() { return invoke(wv('internal_toggle_devtools')); }
