// Texts of the agent window and of the selection capture.
import type { Texts } from '../texts';

export default {
  agent: { title: 'סוכן AI', capture: { n_chars: '{{0}} תווים', file_type: 'קובץ' } },
} satisfies Texts;
