import { describe, expect, it } from 'vitest';

const SOURCES = import.meta.glob<string>(['./*.ts', './*.tsx', '!./*.test.ts'], { query: '?raw', import: 'default', eager: true });

// The platform layer is the bottom of the front end: settings and texts are
// applied by its callers, so it never imports anything outside its folder.
it('imports nothing from outside web/platform', () => {
  const outside = Object.entries(SOURCES).flatMap(([file, text]) =>
    [...text.matchAll(/(?:from|import)\s*\(?\s*['"](\.\.\/[^'"]*)['"]/g)].map((m) => `${file}: ${m[1]}`),
  );
  expect(Object.keys(SOURCES)).toContain('./clipboard.ts');
  expect(outside).toEqual([]);
});

// Every source of the front end, tests and their helpers aside, by its path
// below web/ ("clipboard/read.ts").
const ALL = Object.fromEntries(
  Object.entries(
    import.meta.glob<string>(['../**/*.ts', '../**/*.tsx', '!../**/*.test.ts', '!../**/*.test.tsx', '!../**/*.d.ts', '!../**/testing/**', '!../node_modules/**', '!../dist/**'], {
      query: '?raw',
      import: 'default',
      eager: true,
    }),
  ).map(([file, text]) => [file.slice(3), text]),
);

const FEATURES = ['account', 'agent', 'clipboard', 'dashboard', 'documents', 'prompts', 'studio'];

type Layer = 'platform' | 'shell' | 'feature' | 'app';

function layerOf(file: string): Layer {
  const top = file.split('/')[0];
  if (top === 'platform') return 'platform';
  if (top === 'app') return 'app';
  if (FEATURES.includes(top)) return 'feature';
  // The shell, its texts (i18n) and the files at the top of web/.
  return 'shell';
}

function joinPath(from: string, spec: string): string {
  const parts = from.split('/').slice(0, -1);
  for (const piece of spec.split('/')) {
    if (piece === '..') parts.pop();
    else if (piece !== '.') parts.push(piece);
  }
  return parts.join('/');
}

/** The source an import names, or the bare path when it is no source (a style sheet, a data file). */
function resolve(files: Record<string, string>, from: string, spec: string): string {
  const path = joinPath(from, spec);
  return [path, `${path}.ts`, `${path}.tsx`, `${path}/index.ts`, `${path}/index.tsx`].find((p) => p in files) ?? path;
}

/** Each file's imports of other sources: static, type-only, re-exports and import(). */
function importGraph(files: Record<string, string>): Map<string, string[]> {
  const graph = new Map<string, string[]>();
  for (const [file, text] of Object.entries(files)) {
    const specs = [...text.matchAll(/(?:\bfrom|\bimport)\s*\(?\s*['"](\.\.?\/[^'"]*)['"]/g)].map((m) => m[1]);
    graph.set(file, specs.map((s) => resolve(files, file, s)));
  }
  return graph;
}

/** Imports that point the wrong way, as "from -> to". */
function wrongWay(files: Record<string, string>): string[] {
  const wrong: string[] = [];
  for (const [from, targets] of importGraph(files)) {
    for (const to of targets) {
      const [fromTop] = from.split('/');
      const [toTop] = to.split('/');
      const fromLayer = layerOf(from);
      const toLayer = layerOf(to);
      let allowed: boolean;
      if (fromLayer === 'platform') allowed = toLayer === 'platform';
      else if (fromLayer === 'shell') allowed = toLayer === 'shell' || toLayer === 'platform';
      else if (toLayer === 'app') allowed = fromLayer === 'app';
      else if (toLayer === 'feature' && toTop !== fromTop) allowed = to === `${toTop}/index.ts`;
      else allowed = true;
      if (!allowed) wrong.push(`${from} -> ${to}`);
    }
  }
  return wrong.sort();
}

/** One file of each import circle, with the circle it closes. */
function circles(files: Record<string, string>): string[] {
  const graph = importGraph(files);
  const state = new Map<string, 'open' | 'done'>();
  const found: string[] = [];
  const walk = (file: string, trail: string[]) => {
    state.set(file, 'open');
    for (const next of graph.get(file) ?? []) {
      if (!graph.has(next)) continue;
      if (state.get(next) === 'open') found.push([...trail.slice(trail.indexOf(next)), next].join(' -> '));
      else if (!state.has(next)) walk(next, [...trail, next]);
    }
    state.set(file, 'done');
  };
  for (const file of [...graph.keys()].sort()) if (!state.has(file)) walk(file, [file]);
  return found;
}

describe('the front end layers', () => {
  it('reads the whole tree', () => {
    expect(Object.keys(ALL)).toEqual(expect.arrayContaining(['app/main.tsx', 'shell/stores/storeFile.ts', 'clipboard/Panel.tsx']));
    for (const feature of FEATURES) expect(Object.keys(ALL)).toContain(`${feature}/index.ts`);
  });

  // Small trees that show each rule catching its fault.
  it.each([
    ['the shell importing a feature', { 'shell/a.ts': "import { x } from '../clipboard';", 'clipboard/index.ts': '' }, ['shell/a.ts -> clipboard/index.ts']],
    ['the shell importing the root', { 'shell/a.ts': "import '../app/main';", 'app/main.tsx': '' }, ['shell/a.ts -> app/main.tsx']],
    ['the platform importing the shell', { 'platform/a.ts': "export * from '../shell/b';", 'shell/b.ts': '' }, ['platform/a.ts -> shell/b.ts']],
    ['a feature reaching into another', { 'agent/a.ts': "import type { T } from '../clipboard/read';", 'clipboard/read.ts': '', 'clipboard/index.ts': '' }, ['agent/a.ts -> clipboard/read.ts']],
    ['a feature loading another\'s file later', { 'studio/a.ts': "const p = import('../prompts/Page');", 'prompts/Page.tsx': '' }, ['studio/a.ts -> prompts/Page.tsx']],
    ['a feature importing the root', { 'agent/a.ts': "import { r } from '../app/routes';", 'app/routes.tsx': '' }, ['agent/a.ts -> app/routes.tsx']],
    ['imports that point down', { 'app/main.tsx': "import { a } from '../agent';", 'agent/index.ts': "export * from './a';\nimport '../shell/b';", 'agent/a.ts': '', 'shell/b.ts': "import '../platform/c';", 'platform/c.ts': '' }, []],
  ])('finds %s', (_name, files, wrong) => {
    expect(wrongWay(files)).toEqual(wrong);
  });

  it('has every import point down or through a feature\'s index', () => {
    expect(wrongWay(ALL)).toEqual([]);
  });

  it.each([
    ['a circle of two', { 'a.ts': "import './b';", 'b.ts': "import type { A } from './a';" }, ['a.ts -> b.ts -> a.ts']],
    ['a circle through an index', { 'x/index.ts': "export * from './p';", 'x/p.ts': "import '../y';", 'y/index.ts': "import '../x';" }, ['x/index.ts -> x/p.ts -> y/index.ts -> x/index.ts']],
    ['a file shared by two, no circle', { 'a.ts': "import './c';\nimport './b';", 'b.ts': "import './c';", 'c.ts': '' }, []],
  ])('finds %s', (_name, files, found) => {
    expect(circles(files)).toEqual(found);
  });

  it('has no import circle', () => {
    expect(circles(ALL)).toEqual([]);
  });
});
