// Texts of the studio window.
import type { Texts } from '../texts';

export default {
  preference: { title: 'Tervox AI Studio - מערכת הבינה המלאכותית המשפטית הפרטית שלך' },
  memory: { title: 'זיכרון' },
} satisfies Texts;
