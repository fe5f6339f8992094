// Texts shared by every window.
import type { Texts } from '../texts';

export default {
  common: { confirm: 'אישור', cancel: 'ביטול', save: 'שמירה', close: 'סגירה' },
  fault: {
    title: 'משהו השתבש כאן',
    hint: 'לא ניתן להציג את החלק הזה של החלון. שאר החלון ממשיך לעבוד.',
    retry: 'לנסות שוב',
    reload: 'לטעון מחדש את החלון',
  },
} satisfies Texts;
