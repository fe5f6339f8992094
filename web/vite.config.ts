import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import UnoCSS from 'unocss/vite';

export default defineConfig({
  plugins: [react(), UnoCSS()],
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
    // Bounds for a loaded machine, not speed checks: those live in bench/.
    testTimeout: 30000,
    hookTimeout: 30000,
    alias: {
      'sqlite-wasm-node': new URL('./node_modules/@sqlite.org/sqlite-wasm/sqlite-wasm/jswasm/sqlite3-node.mjs', import.meta.url).pathname,
    },
  },
});
