// The page's modules for the benchmarks: Vite loads web/src the way the tests do, jsdom stands in
// for the window, and React comes as the production build the page ships.
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { buildDefines } from '../../web/buildDefines.mjs'

export const WEB = fileURLToPath(new URL('../../web/', import.meta.url))

/// A Vite server in middleware mode; load modules with `server.ssrLoadModule('/src/...')`.
export async function startModuleServer() {
  const { createServer } = await import(path.join(WEB, 'node_modules/vite/dist/node/index.js'))
  return createServer({
    root: WEB,
    configFile: false,
    logLevel: 'silent',
    appType: 'custom',
    define: buildDefines(),
    server: { middlewareMode: true, hmr: false },
    optimizeDeps: { noDiscovery: true, include: [] },
    // The test kit's module also holds its vitest hook, which only a test run can import. The fakes
    // are reached as in web/vite.config.ts.
    resolve: {
      alias: [
        { find: /^vitest$/, replacement: fileURLToPath(new URL('./noTestRunner.mjs', import.meta.url)) },
        { find: '@fakes', replacement: fileURLToPath(new URL('../../fakes', import.meta.url)) },
      ],
    },
  })
}

/// A jsdom window whose globals (document, localStorage, events...) the components find.
export async function installJsdom() {
  const { JSDOM } = await import(path.join(WEB, 'node_modules/jsdom/lib/api.js'))
  const dom = new JSDOM('<!doctype html><html><body></body></html>', { url: 'http://localhost/', pretendToBeVisual: true })
  for (const key of Object.getOwnPropertyNames(dom.window)) {
    if (!(key in globalThis)) globalThis[key] = dom.window[key]
  }
  globalThis.window = dom.window
  globalThis.document = dom.window.document
}

/// The same React instances the externalised components use.
export async function loadReact() {
  process.env.NODE_ENV = 'production'
  const { createElement, useState } = (await import(path.join(WEB, 'node_modules/react/index.js'))).default
  const { createRoot } = await import(path.join(WEB, 'node_modules/react-dom/client.js'))
  const { flushSync } = (await import(path.join(WEB, 'node_modules/react-dom/index.js'))).default
  return { createElement, useState, createRoot, flushSync }
}

export const ms = (value) => `${value.toFixed(1)} ms`

/// Mounts `Harness` into a fresh root `runs` times and answers each mount's milliseconds; every mount
/// must render `count` elements matching `selector`.
export function timeMounts(react, Harness, runs, selector, count) {
  const { createElement, createRoot, flushSync } = react
  const times = []
  for (let run = 0; run < runs; run++) {
    const container = document.createElement('div')
    document.body.append(container)
    const root = createRoot(container)
    const started = performance.now()
    flushSync(() => root.render(createElement(Harness)))
    times.push(performance.now() - started)
    if (container.querySelectorAll(selector).length !== count) throw new Error(`not every ${selector} rendered`)
    root.unmount()
    container.remove()
  }
  return times
}

/// Gives the elements of one class a laid-out size and every other element none (jsdom lays nothing
/// out), so that a board or a list can tell what is on screen.
export function sizeElements(className, { width = 0, height = 0 }) {
  for (const [name, size] of [['clientWidth', width], ['clientHeight', height]]) {
    Object.defineProperty(window.HTMLElement.prototype, name, {
      configurable: true,
      get() {
        return this.classList.contains(className) ? size : 0
      },
    })
  }
}
