import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import UnoCSS from 'unocss/vite';
import type { Plugin } from 'vite';

declare const process: { env: Record<string, string | undefined> };

// The largest Word document the wizards send, in MB; set when building.
const maxDocumentMb = Number(process.env.TERVOX_MAX_DOCUMENT_MB ?? 25);
if (!(maxDocumentMb > 0)) throw new Error('TERVOX_MAX_DOCUMENT_MB must be a positive number');

// Characters and members one page call may hold, in units of 2^20: the
// native build's TERVOX_MAX_CALL_MB, which the build hands on.
const maxCallMb = Number(process.env.TERVOX_MAX_CALL_MB ?? 48);
if (!(maxCallMb > 0)) throw new Error('TERVOX_MAX_CALL_MB must be a positive number');

// Each window's sheet of the UI kit's component styles, made when building
// (shell/theme/kitSheet.ts); public/kit-styles.js links the page's own.
function kitStyles(): Plugin {
  return {
    name: 'kit-styles',
    apply: 'build',
    async generateBundle() {
      const { kitStyleSheets } = await import('./shell/theme/kitSheet.ts');
      for (const [name, sheet] of Object.entries(kitStyleSheets())) {
        // The kit names its classes for a production page only when it was
        // loaded with NODE_ENV "production", as a build sets it; a sheet
        // named otherwise would match nothing in the page.
        if (sheet.includes('css-dev-only')) throw new Error(`the kit styles were made for a development page (NODE_ENV ${process.env.NODE_ENV})`);
        this.emitFile({ type: 'asset', fileName: `assets/kit-${name}.css`, source: sheet });
      }
    },
  };
}

// The light and dark tokens as variables for the program's own styles.
function themeVariables(): Plugin {
  const id = '/__theme-variables.css';
  return {
    name: 'theme-variables',
    resolveId: (source) => (source === 'virtual:theme-variables.css' ? id : null),
    async load(source) {
      if (source !== id) return null;
      const { themeVariablesSheet } = await import('./shell/theme/theme.ts');
      return themeVariablesSheet();
    },
  };
}

export default defineConfig({
  plugins: [react(), UnoCSS(), kitStyles(), themeVariables()],
  define: { __MAX_DOCUMENT_MB__: JSON.stringify(maxDocumentMb), __MAX_CALL_MB__: JSON.stringify(maxCallMb) },
  // The answer parser's worker is one classic script, like the pages' own.
  worker: { format: 'iife' },
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // One style sheet, and a script file per route besides the shared start:
    // the program embeds every file of the output.
    cssCodeSplit: false,
    chunkSizeWarningLimit: 8000,
    // One non-ASCII character (the Hebrew texts) makes the page keep a whole
    // script file as two bytes a character; escaped, every file stays one.
    rolldownOptions: { output: { charset: 'ascii' } },
  },
  test: {
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['node_modules/**', 'dist/**'],
    environment: 'node',
    // Style sheets read as text ("?raw") come whole; imported ones stay empty.
    css: { include: [/\?raw$/] },
    // Bounds for a loaded machine, not speed checks: those live in bench/.
    testTimeout: 30000,
    hookTimeout: 30000,
    alias: {
      'sqlite-wasm-node': new URL('./node_modules/@sqlite.org/sqlite-wasm/sqlite-wasm/jswasm/sqlite3-node.mjs', import.meta.url).pathname,
    },
  },
});
