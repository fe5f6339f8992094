// The width of a select that fits its widest option, measured once per
// options list on a detached canvas.

export const DEFAULT_SELECT_WIDTH = 100;
/** Room for the arrow and the select's own padding beside the widest label. */
export const SELECT_EXTRA_WIDTH = 43;

export interface SelectOption {
  label: string;
  value: unknown;
}

export interface TextMeasurer {
  font: string;
  measureText(text: string): { width: number };
}

export function measureSelectWidth(
  options: readonly SelectOption[] | undefined,
  makeContext: () => { context: TextMeasurer | null; dispose: () => void },
  bodyFont: () => string,
): number {
  if (!options) return DEFAULT_SELECT_WIDTH;
  const { context, dispose } = makeContext();
  try {
    if (!context) return DEFAULT_SELECT_WIDTH;
    context.font = bodyFont();
    let widest = 0;
    for (const o of options) widest = Math.max(widest, context.measureText(String(o.label)).width);
    return widest + SELECT_EXTRA_WIDTH;
  } finally {
    dispose();
  }
}

export function canvasContext(): { context: TextMeasurer | null; dispose: () => void } {
  const canvas = document.createElement('canvas');
  let context: TextMeasurer | null = null;
  try {
    context = canvas.getContext('2d');
  } catch {
    // jsdom and some sandboxes have no drawing; the default width stands.
  }
  return { context, dispose: () => canvas.remove() };
}

export const bodyFont = () => getComputedStyle(document.body).font;
