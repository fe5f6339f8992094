// Base Hebrew texts. Areas keep their own texts in their bundles.
export const heILResources = {
  common: { confirm: 'אישור', cancel: 'ביטול', save: 'שמירה', close: 'סגירה' },
  clipboard: { copy: { success: 'הועתק' } },
  agent: { title: 'סוכן AI', capture: { n_chars: '{{0}} תווים', file_type: 'קובץ' } },
};
