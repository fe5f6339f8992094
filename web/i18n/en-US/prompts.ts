// Texts of the prompt pages.
import type { Texts } from '../texts';

export default {
  workspace: { prompts: { myprompts: { filter_category: 'Category: {{category}}' } } },
} satisfies Texts;
