import { defineConfig } from 'vitest/config'

// One entry module with its lazily loaded chunks, one stylesheet: the shell embeds every file of the
// output and hashes the entry module.
export default defineConfig({
  // Secrets of the build come from its environment, never from the repository.
  define: {
    __ORVANE_EMPLOYEE_DIRECTORY_KEY__: JSON.stringify(process.env.ORVANE_EMPLOYEE_DIRECTORY_KEY ?? ''),
  },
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
