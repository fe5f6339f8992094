// Texts of the prompt pages.
import type { Texts } from '../texts';

export default {
  workspace: { prompts: { myprompts: { filter_category: 'קטגוריה: {{category}}' } } },
} satisfies Texts;
