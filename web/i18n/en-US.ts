// Base English texts. Areas keep their own texts in their bundles.
export const enUSResources = {
  common: { confirm: 'Confirm', cancel: 'Cancel', save: 'Save', close: 'Close' },
  clipboard: { copy: { success: 'Copied' } },
  agent: { title: 'AI Agent', capture: { n_chars: '{{0}} characters', file_type: 'File' } },
};
