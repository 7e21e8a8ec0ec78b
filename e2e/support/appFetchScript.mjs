// The page's real `appFetch`, bundled on demand into a script that page.evaluate can run, since the
// application's bundle keeps it to itself. Plain JavaScript, so the benchmarks can use it too.
import { createRequire } from 'node:module'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const WEB = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../web')

let bundled

/** A script that defines `window.appFetch`. @returns {string} */
export function appFetchScript() {
  if (bundled) return bundled
  const esbuild = createRequire(path.join(WEB, 'package.json'))('esbuild')
  const result = esbuild.buildSync({
    stdin: {
      contents: "import { appFetch } from './src/app/appFetch'; (window as any).appFetch = appFetch",
      resolveDir: WEB,
      loader: 'ts',
    },
    bundle: true,
    format: 'iife',
    target: 'es2022',
    write: false,
  })
  bundled = result.outputFiles[0].text
  return bundled
}
