// Shared by tests that replace the native side; each test file calls
// vi.mock with these factories.
import { betaStore, defaultBetaStore, defaultGlobalStore, globalStore } from '../stores/stores';
import { registeredStores } from '../stores/storeFile';
import { setFolderForThisRun } from '../common/paths';

/** Every store of the settings file back at its defaults. */
export function resetStores() {
  setFolderForThisRun(null);
  for (const [store, defaults] of [
    [globalStore, defaultGlobalStore()],
    [betaStore, defaultBetaStore()],
  ] as const) {
    for (const k of Object.keys(store)) delete (store as unknown as Record<string, unknown>)[k];
    Object.assign(store, defaults);
  }
  // A feature store's members that its defaults lack (the prompts' functions) stay.
  for (const { store, defaults } of registeredStores()) Object.assign(store, defaults());
}
