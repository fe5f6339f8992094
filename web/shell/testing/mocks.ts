// Shared by tests that replace the native side; each test file calls
// vi.mock with these factories.
import { betaStore, clipboardStore, defaultBetaStore, defaultClipboardStore, defaultGlobalStore, globalStore } from '../stores/stores';
import { setFolderForThisRun } from '../common/paths';

export function resetStores() {
  setFolderForThisRun(null);
  for (const [store, defaults] of [
    [globalStore, defaultGlobalStore()],
    [clipboardStore, defaultClipboardStore()],
    [betaStore, defaultBetaStore()],
  ] as const) {
    for (const k of Object.keys(store)) delete (store as unknown as Record<string, unknown>)[k];
    Object.assign(store, defaults);
  }
}
