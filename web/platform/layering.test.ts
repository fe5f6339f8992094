import { expect, it } from 'vitest';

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
