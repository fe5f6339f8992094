// The colours a prompt category can take, and how a category tag is tinted.
import type { CSSProperties } from 'react';

export const categoryColors = [
  { key: 'red', color: '#ef4444' },
  { key: 'green', color: '#22c55e' },
  { key: 'blue', color: '#3b82f6' },
  { key: 'amber', color: '#f59e0b' },
  { key: 'purple', color: '#a855f7' },
  { key: 'indigo', color: '#6366f1' },
  { key: 'rose', color: '#f43f5e' },
  { key: 'teal', color: '#14b8a6' },
  { key: 'cyan', color: '#06b6d4' },
] as const;

export const DEFAULT_CATEGORY_COLOR = '#3b82f6';

/** The translation key of a colour's name; none for a colour outside the table. */
export function colorNameKey(color: string | undefined): string | null {
  const row = categoryColors.find((c) => c.color === color);
  return row ? `workspace.prompts.categories.color_${row.key}` : null;
}

/** A category tag: the colour at an eighth for the fill, a quarter for the border. */
export function categoryTagColors(color: string): Pick<CSSProperties, 'background' | 'border' | 'color'> {
  return { background: `${color}20`, border: `1px solid ${color}40`, color };
}
