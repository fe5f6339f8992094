// The test program's reach into this window's client and sign-in state, for
// end-to-end tests of features whose screens other windows do not have yet.
import { isTestBuild } from '../platform/settings';
import * as ai from './aiClient';
import { authStore, runTokenRefreshCheck } from './session';

declare global {
  interface Window {
    __TERVOX_TEST__?: Record<string, unknown>;
  }
}

export function exposeForTests(): void {
  if (!isTestBuild() || typeof window === 'undefined') return;
  window.__TERVOX_TEST__ = { ...window.__TERVOX_TEST__, ai, authStore, runTokenRefreshCheck };
}
