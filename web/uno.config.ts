import { defineConfig, presetIcons, presetWind3 } from 'unocss';

export default defineConfig({
  // "mb-20" means 20 px, as the screens are laid out in pixels.
  presets: [presetWind3({ dark: 'class' }), presetIcons({ scale: 1.2 })],
  theme: {
    spacing: Object.fromEntries(Array.from({ length: 201 }, (_, i) => [String(i), `${i}px`])),
  },
  rules: [
    [/^(m|p)([trblxy]?)-(\d+)$/, ([, kind, side, n]) => {
      const prop = kind === 'm' ? 'margin' : 'padding';
      const v = `${n}px`;
      const sides: Record<string, string[]> = {
        '': [''], t: ['-top'], r: ['-right'], b: ['-bottom'], l: ['-left'],
        x: ['-left', '-right'], y: ['-top', '-bottom'],
      };
      return Object.fromEntries(sides[side].map((s) => [`${prop}${s}`, v]));
    }],
    [/^gap-(\d+)$/, ([, n]) => ({ gap: `${n}px` })],
  ],
});
