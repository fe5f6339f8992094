// The support view's page address and how long its frame may take to load.
import { supportPageUrl } from '../shell/common/constants';
import { injectedValues } from '../platform/core';
import { isTestBuild } from '../platform/settings';

export const SUPPORT_PAGE_URL = supportPageUrl;

const DEFAULT_LOAD_LIMIT_MS = 20_000;

/** After this long without the frame's load the page shows its error state. */
export function supportLoadLimitMs(): number {
  const v = injectedValues().supportTimeoutMs;
  return isTestBuild() && typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : DEFAULT_LOAD_LIMIT_MS;
}

// The frame runs the maker's page: scripts and its own forms, nothing of ours.
export const SUPPORT_FRAME_SANDBOX = 'allow-scripts allow-same-origin allow-forms allow-popups';

/**
 * Adds the preload hint and the hidden warming frame for the support page to
 * the document; the returned function takes both out again.
 */
export function warmSupportPage(doc: Document, url: string): () => void {
  const link = doc.createElement('link');
  link.rel = 'preload';
  link.href = url;
  link.as = 'document';
  doc.head.append(link);
  const frame = doc.createElement('iframe');
  frame.src = url;
  frame.setAttribute('sandbox', SUPPORT_FRAME_SANDBOX);
  frame.setAttribute('aria-hidden', 'true');
  frame.tabIndex = -1;
  frame.style.display = 'none';
  frame.dataset.supportWarm = 'true';
  doc.body.append(frame);
  return () => {
    link.remove();
    frame.remove();
  };
}
