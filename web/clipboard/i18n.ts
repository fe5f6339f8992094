// Makes sure the panel's texts are in the window's translation trees.
import { clipboardResources } from '../i18n/clipboard';
import { i18n } from '../shell/i18n';

export function registerClipboardTexts(): void {
  if (!i18n.isInitialized) return;
  for (const lang of ['en-US', 'he-IL'] as const) {
    const tree = clipboardResources[lang];
    if (tree) i18n.addResourceBundle(lang, 'translation', tree, true, true);
  }
}
