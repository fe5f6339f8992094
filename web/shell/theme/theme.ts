// The UI kit's design tokens as CSS custom properties, light and dark.
import { theme } from 'antd';

/** colorPrimary → --ant-color-primary, fontSizeHeading1 → --ant-font-size-heading-1. */
export function tokenVariableName(token: string): string {
  const words = token
    .replace(/([a-z])([A-Z])/g, '$1-$2')
    .replace(/([A-Za-z])(\d)/g, '$1-$2')
    .replace(/(\d)([A-Za-z])/g, '$1-$2')
    .toLowerCase();
  return `--ant-${words}`;
}

export function themeStyleText(selector: string, tokens: Record<string, unknown>): string {
  const lines = Object.entries(tokens).map(([name, value]) => `${tokenVariableName(name)}: ${value};`);
  return `${selector}{\n${lines.join('\n')}\n}`;
}

/**
 * The kit's light blue reads at 4.1:1 under white text and as a link on white,
 * this one at 5.4:1 (the dark theme's own primary at 5.2:1); the kit's
 * secondary texts and hints at 3.4:1 on white, these at 5.7:1 and 6:1.
 * The dark theme's link blue (its primary, #1668dc) reads at 3.2:1 on its
 * raised cards; its palette's lighter blue at 6.7:1.
 */
export const LIGHT_TOKENS = { colorPrimary: '#1366d6', colorLink: '#1366d6', colorTextDescription: 'rgba(0, 0, 0, 0.6)' } as const;
export const DARK_TOKENS = { colorLink: '#65a9f3', colorTextDescription: 'rgba(255, 255, 255, 0.55)' } as const;

/** The kit's theme for the light or the dark look. */
export const kitTheme = (isDark: boolean) =>
  isDark ? { algorithm: theme.darkAlgorithm, token: DARK_TOKENS } : { algorithm: theme.defaultAlgorithm, token: LIGHT_TOKENS };

/**
 * The light and the dark tokens as variables for the program's own styles,
 * made when building (vite.config.ts): computing them in the page held each
 * window's first paint.
 */
export function themeVariablesSheet(): string {
  return [
    themeStyleText(':root', theme.getDesignToken(kitTheme(false)) as unknown as Record<string, unknown>),
    themeStyleText('html.dark', theme.getDesignToken(kitTheme(true)) as unknown as Record<string, unknown>),
  ].join('\n');
}
