// Texts shared by every window.
import type { Texts } from '../texts';

export default {
  common: { confirm: 'אישור', cancel: 'ביטול', save: 'שמירה', close: 'סגירה' },
} satisfies Texts;
