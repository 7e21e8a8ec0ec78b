import { fileURLToPath } from 'node:url'
import type { Plugin } from 'vite'
import { defineConfig } from 'vitest/config'
import { buildDefines } from './buildDefines.mjs'

/// The entry module imports the chunk holding the boot as soon as it runs; a modulepreload link in
/// the page lets that chunk's fetch and parse start beside the entry module's instead of after it.
function preloadBootChunk(): Plugin {
  return {
    name: 'preload-boot-chunk',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, { bundle }) {
        const boot = Object.values(bundle ?? {}).find((output) => output.type === 'chunk' && output.moduleIds.some((id) => id.endsWith('/src/app/boot.tsx')))
        if (!boot) throw new Error('the build has no boot chunk to preload')
        return [{ tag: 'link', attrs: { rel: 'modulepreload', crossorigin: true, href: `/${boot.fileName}` }, injectTo: 'head' }]
      },
    },
  }
}

// One entry module with its lazily loaded chunks, one stylesheet: the shell embeds every file of the
// output and hashes the entry module.
export default defineConfig({
  define: buildDefines(),
  plugins: [preloadBootChunk()],
  esbuild: { jsx: 'automatic' },
  // The fake outside services, shared with the end-to-end tests; only tests and their kits import them.
  resolve: { alias: { '@fakes': fileURLToPath(new URL('../fakes', import.meta.url)) } },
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
