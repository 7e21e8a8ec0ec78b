// The page's modules bundled for a plain browser page, without the shell: the benchmarks that time
// rendering and typing in Chromium load them into a blank page.
import { createRequire } from 'node:module'
import path from 'node:path'
import { buildDefines } from '../../web/buildDefines.mjs'
import { REPO, launchChromium } from './browserShell.mjs'

const WEB = path.join(REPO, 'web')

/// The script text that bundles `entry` (module source relative to web/) under the global
/// `globalName`.
export async function bundleModules(entry, globalName) {
  const esbuild = createRequire(path.join(WEB, 'package.json'))('esbuild')
  const bundle = await esbuild.build({
    stdin: { contents: entry, resolveDir: WEB, loader: 'tsx' },
    bundle: true,
    format: 'iife',
    globalName,
    platform: 'browser',
    write: false,
    jsx: 'automatic',
    define: { ...buildDefines(), 'process.env.NODE_ENV': '"production"' },
    loader: { '.css': 'empty' },
    logLevel: 'error',
  })
  return bundle.outputFiles[0].text
}

/// Opens a blank Chromium page holding `html` and the bundle of `entry` under the global
/// `globalName`; answers the browser and the page.
export async function openBundlePage(entry, globalName, html = '<!doctype html><html><body></body></html>') {
  const bundle = await bundleModules(entry, globalName)
  const browser = await launchChromium()
  const page = await browser.newPage()
  await page.setContent(html)
  await page.addScriptTag({ content: bundle })
  return { browser, page }
}
