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

export function injectThemeVariables(): void {
  const sets: Array<[string, string, Record<string, unknown>]> = [
    ['light', ':root', theme.getDesignToken({ algorithm: theme.defaultAlgorithm }) as unknown as Record<string, unknown>],
    ['dark', 'html.dark', theme.getDesignToken({ algorithm: theme.darkAlgorithm }) as unknown as Record<string, unknown>],
  ];
  for (const [name, selector, tokens] of sets) {
    const el = document.createElement('style');
    el.dataset.theme = name;
    el.textContent = themeStyleText(selector, tokens);
    document.head.appendChild(el);
  }
}
