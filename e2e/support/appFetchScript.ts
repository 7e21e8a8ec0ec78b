// The page's real `appFetch`, bundled at test time into a script that page.evaluate can run, since
// the application's bundle keeps it to itself.
import { createRequire } from 'node:module'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const WEB = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../web')

interface Esbuild {
  buildSync(options: object): { outputFiles: { text: string }[] }
}

let bundled: string | undefined

/** A script that defines `window.appFetch`. */
export function appFetchScript(): string {
  if (bundled) return bundled
  const esbuild = createRequire(path.join(WEB, 'package.json'))('esbuild') as Esbuild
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
