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

// Every source of the front end, tests and their helpers included, by its
// path below web/ ("clipboard/read.ts").
const ALL = Object.fromEntries(
  Object.entries(
    import.meta.glob<string>(['../**/*.ts', '../**/*.tsx', '!../**/*.d.ts', '!../node_modules/**', '!../dist/**'], {
      query: '?raw',
      import: 'default',
      eager: true,
    }),
  ).map(([file, text]) => [file.slice(3), text]),
);

const FEATURES = ['agent', 'clipboard', 'dashboard', 'documents', 'prompts', 'studio'];

// From the bottom up: a file imports its own layer or one below it. The
// texts sit under the shell that shows them. Sign-in sits under the AI
// layer, which takes the session token from it; both sit under the features
// that use them.
const LAYERS = ['platform', 'i18n', 'shell', 'account', 'ai', 'feature', 'app'] as const;
type Layer = (typeof LAYERS)[number];

function layerOf(file: string): Layer {
  const top = file.split('/')[0];
  if (top === 'platform' || top === 'i18n' || top === 'account' || top === 'ai' || top === 'app') return top;
  if (FEATURES.includes(top)) return 'feature';
  // The shell and the files at the top of web/.
  return 'shell';
}

// Sign-in, the AI layer and each feature are reached from outside only through their index.ts.
const behindIndex = (layer: Layer) => layer === 'account' || layer === 'ai' || layer === 'feature';

/** A test, or a helper that only tests load. */
const isTestCode = (file: string) => /\.test\.tsx?$/.test(file) || file.split('/').includes('testing');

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

/** Each file's imports of other sources: static, type-only, re-exports, import() and the modules a test replaces. */
function importGraph(files: Record<string, string>): Map<string, string[]> {
  const graph = new Map<string, string[]>();
  for (const [file, text] of Object.entries(files)) {
    const specs = [...text.matchAll(/(?:\bfrom|\bimport|\bvi\.mock)\s*\(?\s*['"](\.\.?\/[^'"]*)['"]/g)].map((m) => m[1]);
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
      let allowed = LAYERS.indexOf(toLayer) <= LAYERS.indexOf(fromLayer);
      if (allowed && behindIndex(toLayer) && toTop !== fromTop) allowed = to === `${toTop}/index.ts`;
      // The product never loads a test or a test's stand-in.
      if (isTestCode(to) && !isTestCode(from)) allowed = false;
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
    expect(Object.keys(ALL)).toEqual(expect.arrayContaining(['app/main.tsx', 'shell/stores/storeFile.ts', 'clipboard/Panel.tsx', 'agent/run.test.ts', 'shell/testing/mocks.ts']));
    for (const folder of [...FEATURES, 'account', 'ai']) expect(Object.keys(ALL)).toContain(`${folder}/index.ts`);
  });

  // Small trees that show each rule catching its fault.
  it.each([
    ['the shell importing a feature', { 'shell/a.ts': "import { x } from '../clipboard';", 'clipboard/index.ts': '' }, ['shell/a.ts -> clipboard/index.ts']],
    ['the shell importing the root', { 'shell/a.ts': "import '../app/main';", 'app/main.tsx': '' }, ['shell/a.ts -> app/main.tsx']],
    ['the platform importing the shell', { 'platform/a.ts': "export * from '../shell/b';", 'shell/b.ts': '' }, ['platform/a.ts -> shell/b.ts']],
    ['the texts importing the shell', { 'i18n/a.ts': "import { store } from '../shell/stores/b';", 'shell/stores/b.ts': '' }, ['i18n/a.ts -> shell/stores/b.ts']],
    ['the platform importing the texts', { 'platform/a.ts': "import '../i18n/b';", 'i18n/b.ts': '' }, ['platform/a.ts -> i18n/b.ts']],
    ['a feature reaching into another', { 'agent/a.ts': "import type { T } from '../clipboard/read';", 'clipboard/read.ts': '', 'clipboard/index.ts': '' }, ['agent/a.ts -> clipboard/read.ts']],
    ['a feature loading another\'s file later', { 'studio/a.ts': "const p = import('../prompts/Page');", 'prompts/Page.tsx': '' }, ['studio/a.ts -> prompts/Page.tsx']],
    ['a feature importing the root', { 'agent/a.ts': "import { r } from '../app/routes';", 'app/routes.tsx': '' }, ['agent/a.ts -> app/routes.tsx']],
    ['sign-in importing the AI layer', { 'account/a.ts': "import { send } from '../ai';", 'ai/index.ts': '' }, ['account/a.ts -> ai/index.ts']],
    ['sign-in importing a feature', { 'account/a.ts': "import { x } from '../agent';", 'agent/index.ts': '' }, ['account/a.ts -> agent/index.ts']],
    ['the AI layer importing a feature', { 'ai/a.ts': "import { x } from '../prompts';", 'prompts/index.ts': '' }, ['ai/a.ts -> prompts/index.ts']],
    ['the AI layer reaching into sign-in', { 'ai/a.ts': "import { TOKEN } from '../account/session';", 'account/session.ts': '', 'account/index.ts': '' }, ['ai/a.ts -> account/session.ts']],
    ['a feature reaching into the AI layer', { 'documents/a.ts': "import { post } from '../ai/aiClient';", 'ai/aiClient.ts': '', 'ai/index.ts': '' }, ['documents/a.ts -> ai/aiClient.ts']],
    ['the shell importing the AI layer', { 'shell/a.ts': "import '../ai';", 'ai/index.ts': '' }, ['shell/a.ts -> ai/index.ts']],
    ['a test reaching into another feature', { 'agent/a.test.ts': "import { post } from '../ai/aiClient';", 'ai/aiClient.ts': '', 'ai/index.ts': '' }, ['agent/a.test.ts -> ai/aiClient.ts']],
    ['a test replacing another feature\'s file', { 'agent/a.test.ts': "vi.mock('../clipboard/read', () => ({}));", 'clipboard/read.ts': '', 'clipboard/index.ts': '' }, ['agent/a.test.ts -> clipboard/read.ts']],
    ['a shell test importing a feature', { 'shell/a.test.ts': "import { x } from '../clipboard';", 'clipboard/index.ts': '' }, ['shell/a.test.ts -> clipboard/index.ts']],
    ['a test loading another feature\'s stand-ins', { 'agent/a.test.ts': "const f = await import('../account/testing/fakes');", 'account/testing/fakes.ts': '', 'account/index.ts': '' }, ['agent/a.test.ts -> account/testing/fakes.ts']],
    ['the product loading a stand-in', { 'shell/a.ts': "import { fake } from './testing/fakes';", 'shell/testing/fakes.ts': '' }, ['shell/a.ts -> shell/testing/fakes.ts']],
    ['imports that point down', { 'app/main.tsx': "import { a } from '../agent';", 'agent/index.ts': "export * from './a';\nimport '../shell/b';", 'agent/a.ts': "import '../ai';", 'ai/index.ts': "import '../account';", 'account/index.ts': "import '../shell/b';", 'shell/b.ts': "import '../i18n/t';", 'i18n/t.ts': "import '../platform/c';", 'platform/c.ts': '' }, []],
    ['tests that use their own folder and the stand-ins below them', { 'agent/a.test.ts': "import { a } from './a';\nvi.mock('../platform/c', async () => (await import('../shell/testing/fakes')).c);\nimport '../ai';", 'agent/a.ts': '', 'shell/testing/fakes.ts': '', 'platform/c.ts': '', 'ai/index.ts': '' }, []],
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
