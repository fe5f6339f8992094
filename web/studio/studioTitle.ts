// The studio window's title. The layout gives it at start as well as the
// language row: the paste plugin remembers a window titled with the bare
// product name as no target, so a studio that kept that title until its
// settings page was opened could never be pasted into from the panel.
import { getCurrentWindow } from '../platform/window';
import { useWatchStoreKey } from '../shell/hooks/storeWatch';
import { t as translate } from '../shell/language/i18n';
import { globalStore } from '../shell/stores/stores';
import { nextFrame } from './generalEffects';

/** Sets the translated title one frame after mount and after every language change. */
export function useStudioTitle(): void {
  useWatchStoreKey(globalStore.appearance, 'language', () => {
    nextFrame(() => void getCurrentWindow().setTitle(translate('preference.title')));
  });
}
