// The page's real modules (such as `appFetch`), bundled on demand into a script that page.evaluate can
// run, since the application's bundle keeps them to itself. Plain JavaScript, so the benchmarks can use it too.
import { createRequire } from 'node:module'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { buildDefines } from '../../web/buildDefines.mjs'

const WEB = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../web')

const bundled = new Map()

/**
 * A script that runs `contents` (TypeScript importing from web/, e.g. "./src/...") in the page,
 * bundled once per text. @param {string} contents @returns {string}
 */
export function pageModuleScript(contents) {
  if (bundled.has(contents)) return bundled.get(contents)
  const esbuild = createRequire(path.join(WEB, 'package.json'))('esbuild')
  const result = esbuild.buildSync({
    stdin: { contents, resolveDir: WEB, loader: 'ts' },
    bundle: true,
    format: 'iife',
    target: 'es2022',
    define: buildDefines(),
    write: false,
  })
  bundled.set(contents, result.outputFiles[0].text)
  return bundled.get(contents)
}

/** A script that defines `window.appFetch`. @returns {string} */
export function appFetchScript() {
  return pageModuleScript("import { appFetch } from './src/host/appFetch'; (window as any).appFetch = appFetch")
}
