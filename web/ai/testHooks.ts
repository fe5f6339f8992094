// The test program's reach into this window's AI client, for end-to-end tests
// of features whose screens other windows do not have yet.
import { isTestBuild } from '../platform/settings';
import * as ai from './aiClient';

export function exposeAIForTests(): void {
  if (!isTestBuild() || typeof window === 'undefined') return;
  window.__TERVOX_TEST__ = { ...window.__TERVOX_TEST__, ai };
}
