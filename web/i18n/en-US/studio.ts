// Texts of the studio window.
import type { Texts } from '../texts';

export default {
  preference: { title: 'Tervox AI Studio - Your Private Legal AI Ecosystem' },
  memory: { title: 'Memory' },
} satisfies Texts;
