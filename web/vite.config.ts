import { defineConfig } from 'vitest/config'

// One module, one stylesheet: the shell embeds exactly these files and hashes the module.
export default defineConfig({
  esbuild: { jsx: 'automatic' },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    modulePreload: { polyfill: true },
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    rollupOptions: {
      output: { inlineDynamicImports: true },
    },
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
