// Every text the pages show: one file per language and area,
// web/i18n/<language>/<area>.ts, whose default export is that area's subtree
// (keys from the root, e.g. { clipboard: { title: … } }). Every area is
// loaded at start in every window.
//
// To add an area: write web/i18n/en-US/<area>.ts and web/i18n/he-IL/<area>.ts
// and add the area's name to AREAS. A key belongs to exactly one area.
import type { Texts } from './texts';
import { deepMerge } from './tree';

export const AREAS = ['shell', 'clipboard', 'studio', 'agent', 'prompts', 'account', 'documents', 'dashboard'] as const;

export type Area = (typeof AREAS)[number];

const FILES = import.meta.glob<Texts>(['./*/*.ts', '!./*/*.test.ts'], { eager: true, import: 'default' });

/** language → area → that area's texts, for the areas listed in AREAS. */
export function areaTexts(): Record<string, Partial<Record<Area, Texts>>> {
  const byLanguage: Record<string, Partial<Record<Area, Texts>>> = {};
  for (const [file, texts] of Object.entries(FILES)) {
    const [, language, area] = /^\.\/([^/]+)\/([^/]+)\.ts$/.exec(file) ?? [];
    if (!(AREAS as readonly string[]).includes(area)) continue;
    (byLanguage[language] ??= {})[area as Area] = texts;
  }
  return byLanguage;
}

/** Every language's tree: all of its areas merged. */
export function textTrees(): Record<string, Record<string, unknown>> {
  const trees: Record<string, Record<string, unknown>> = {};
  for (const [language, areas] of Object.entries(areaTexts())) {
    const tree: Record<string, unknown> = {};
    for (const area of AREAS) {
      const texts = areas[area];
      if (texts) deepMerge(tree, texts);
    }
    trees[language] = tree;
  }
  return trees;
}

/** The area files on disk, as "<language>/<area>", listed or not. */
export const AREA_FILES: readonly string[] = Object.keys(FILES).map((f) => f.slice(2, -3));
