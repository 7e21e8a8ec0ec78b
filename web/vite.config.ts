import { defineConfig } from 'vitest/config'
import { buildDefines } from './buildDefines.mjs'

// One entry module with its lazily loaded chunks, one stylesheet: the shell embeds every file of the
// output and hashes the entry module.
export default defineConfig({
  define: buildDefines(),
  esbuild: { jsx: 'automatic' },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    modulePreload: { polyfill: true },
    assetsInlineLimit: 0,
    cssCodeSplit: false,
  },
  server: { port: 1420, strictPort: true },
  test: {
    environment: 'node',
    include: ['src/**/*.test.{ts,tsx}'],
    setupFiles: ['src/ui/testing/setup.ts'],
    passWithNoTests: true,
    // Editor tests build a CodeMirror view each; a busy machine must not turn that into a failure.
    testTimeout: 20_000,
  },
})
