// The page's source modules in Node, for the benchmarks: Vite's server-side loader over web/ and,
// for modules that render, a jsdom document as the global window.

import path from 'node:path'
import { fileURLToPath } from 'node:url'

export const WEB = fileURLToPath(new URL('../../web/', import.meta.url))

/// A module of web/node_modules, the same instance the loaded page modules use.
export function webPackage(relative) {
  return import(path.join(WEB, 'node_modules', relative))
}

/// Puts a jsdom window and document in place of the globals a browser would have.
export async function installDom() {
  const { JSDOM } = await webPackage('jsdom/lib/api.js')
  const dom = new JSDOM('<!doctype html><html><body></body></html>', { url: 'http://localhost/', pretendToBeVisual: true })
  for (const key of Object.getOwnPropertyNames(dom.window)) {
    if (!(key in globalThis)) globalThis[key] = dom.window[key]
  }
  globalThis.window = dom.window
  globalThis.document = dom.window.document
}

/// Loads page modules by their path below web/ ("/src/data/api.ts"); `close` stops the loader.
export async function startPageModules() {
  const { createServer } = await webPackage('vite/dist/node/index.js')
  const server = await createServer({
    root: WEB,
    configFile: false,
    logLevel: 'silent',
    appType: 'custom',
    server: { middlewareMode: true, hmr: false },
    optimizeDeps: { noDiscovery: true, include: [] },
  })
  return { load: (modulePath) => server.ssrLoadModule(modulePath), close: () => server.close() }
}
