// Texts of the agent window and of the selection capture.
import type { Texts } from '../texts';

export default {
  agent: { title: 'AI Agent', capture: { n_chars: '{{0}} characters', file_type: 'File' } },
} satisfies Texts;
