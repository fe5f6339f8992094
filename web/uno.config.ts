import { defineConfig, presetIcons, presetWind3 } from 'unocss';

// Every icon the screens name, so the stylesheet holds them even when a
// class name is put together at run time.
export const ICONS = [
  'i-hugeicons:task-edit-01', 'i-iconamoon:close-circle-1', 'i-iconamoon:star', 'i-iconamoon:star-fill',
  'i-iconamoon:volume-up-light', 'i-lets-icons:setting-alt-line', 'i-logos:linkedin-icon', 'i-lucide-filled:heart',
  'i-carbon:globe', 'i-logos:webkit',
  ...[
    'alert-triangle', 'align-left', 'arrow-left', 'arrow-right', 'arrow-up', 'bolt', 'book-open', 'bot', 'brain-circuit', 'check',
    'chevron-down', 'chevron-left', 'chevron-right', 'circle-arrow-right', 'circle-check', 'circle-x', 'clipboard',
    'clipboard-list', 'clipboard-paste', 'clipboard-pen-line', 'clock', 'copy', 'diff', 'download', 'edit', 'edit-3',
    'external-link', 'file', 'file-plus', 'file-warning', 'file-scan', 'file-text', 'filter', 'folder', 'folder-cog', 'folder-plus',
    'globe', 'heading', 'heart', 'heart-filled', 'help-circle', 'history', 'home', 'image', 'image-off', 'info', 'keyboard',
    'languages', 'layers', 'layout-dashboard', 'layout-grid', 'lightbulb', 'link', 'linkedin', 'list', 'lock', 'log-out', 'mail',
    'message-circle', 'message-circle-code', 'message-square', 'mic', 'play', 'plus', 'save', 'search', 'settings',
    'shopping-bag', 'smile', 'sparkles', 'star', 'tag', 'tags', 'trash', 'trash-2', 'type', 'user', 'users', 'wand-2',
    'x',
  ].map((n) => `i-lucide:${n}`),
];

// The filled heart is not in the lucide set: the same outline, filled.
const FILLED_HEART =
  '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="currentColor" stroke="currentColor" stroke-linecap="round" stroke-linejoin="round" stroke-width="2" d="M2 9.5a5.5 5.5 0 0 1 9.591-3.676a.56.56 0 0 0 .818 0A5.49 5.49 0 0 1 22 9.5c0 2.29-1.5 4-3 5.5l-5.492 5.313a2 2 0 0 1-3 .019L5 15c-1.5-1.5-3-3.2-3-5.5"/></svg>';

const px = (n: string) => `${n}px`;
const SIDES: Record<string, string[]> = {
  '': [''], t: ['-top'], r: ['-right'], b: ['-bottom'], l: ['-left'], x: ['-left', '-right'], y: ['-top', '-bottom'],
};

export default defineConfig({
  presets: [
    presetWind3({ dark: 'class' }),
    presetIcons({
      scale: 1.2,
      collections: {
        'lucide-filled': { heart: FILLED_HEART },
      },
    }),
  ],
  safelist: ICONS,
  // Numbers in the layout classes are pixels: "mb-20" is a 20 px margin.
  rules: [
    [/^(m|p)([trblxy]?)-(\d+)$/, ([, kind, side, n]) =>
      Object.fromEntries(SIDES[side].map((s) => [`${kind === 'm' ? 'margin' : 'padding'}${s}`, px(n)]))],
    [/^gap-(\d+)$/, ([, n]) => ({ gap: px(n) })],
    [/^gap-([xy])-(\d+)$/, ([, axis, n]) => ({ [axis === 'x' ? 'column-gap' : 'row-gap']: px(n) })],
    [/^(w|h)-(\d+)$/, ([, d, n]) => ({ [d === 'w' ? 'width' : 'height']: px(n) })],
    [/^(min|max)-(w|h)-(\d+)$/, ([, mm, d, n]) => ({ [`${mm}-${d === 'w' ? 'width' : 'height'}`]: px(n) })],
    [/^text-(\d+)$/, ([, n]) => ({ 'font-size': px(n) })],
    [/^rounded-(\d+)$/, ([, n]) => ({ 'border-radius': px(n) })],
    [/^(top|right|bottom|left)-(\d+)$/, ([, side, n]) => ({ [side]: px(n) })],
    [/^leading-(\d+)$/, ([, n]) => ({ 'line-height': px(n) })],
  ],
  shortcuts: {
    // The theme's primary colour, published by the theme variables.
    'text-primary': 'text-[var(--ant-color-primary)]',
    // A name the screens use beside the lucide set.
    'i-lucide:heart-filled': 'i-lucide-filled:heart',
  },
});
