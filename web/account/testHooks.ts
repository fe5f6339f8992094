// The test program's reach into this window's sign-in state.
import { isTestBuild } from '../platform/settings';
import { authStore, runTokenRefreshCheck } from './session';

declare global {
  interface Window {
    __TERVOX_TEST__?: Record<string, unknown>;
  }
}

export function exposeAccountForTests(): void {
  if (!isTestBuild() || typeof window === 'undefined') return;
  window.__TERVOX_TEST__ = { ...window.__TERVOX_TEST__, authStore, runTokenRefreshCheck };
}
