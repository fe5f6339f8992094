// The test program's reach into this window's prompts and gallery, so an
// end-to-end test can save from a window that has no prompt pages.
import { isTestBuild } from '../platform/settings';
import { saveStore } from '../shell/stores/storeFile';
import * as gallery from './gallerySource';
import { promptsStore } from './promptsStore';

export function exposePromptsForTests(): void {
  if (!isTestBuild() || typeof window === 'undefined') return;
  window.__TERVOX_TEST__ = { ...window.__TERVOX_TEST__, promptsStore, saveStore, gallery };
}
