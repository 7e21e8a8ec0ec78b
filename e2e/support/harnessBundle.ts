// Bundles a harness module of e2e/harness once per run, for injection into a page of the running
// shell. The page's policy admits no injected script, so the test's context must bypass it.
import { createRequire } from 'node:module'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import type { Page } from '@playwright/test'
import { buildDefines } from '../../web/buildDefines.mjs'

const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..')
const WEB = path.join(REPO, 'web')

interface Bundle {
  script: string
  style: string
}

const built = new Map<string, Promise<Bundle>>()

function build(entry: string, globalName: string): Promise<Bundle> {
  const esbuild = createRequire(path.join(WEB, 'package.json'))('esbuild')
  return esbuild
    .build({
      entryPoints: [path.join(REPO, 'e2e/harness', entry)],
      bundle: true,
      format: 'iife',
      globalName,
      jsx: 'automatic',
      define: buildDefines(),
      nodePaths: [path.join(WEB, 'node_modules')],
      outdir: path.join(REPO, 'e2e/harness/out'),
      write: false,
      logLevel: 'error',
    })
    .then((result: { outputFiles: { path: string; text: string }[] }) => ({
      script: result.outputFiles.find((file) => file.path.endsWith('.js'))!.text,
      style: result.outputFiles.find((file) => file.path.endsWith('.css'))?.text ?? '',
    }))
}

/// Adds the harness `entry` to the page as the global `globalName`, with its styles.
export async function injectHarness(page: Page, entry: string, globalName: string): Promise<void> {
  if (!built.has(entry)) built.set(entry, build(entry, globalName))
  const { script, style } = await built.get(entry)!
  if (style) await page.addStyleTag({ content: style })
  await page.addScriptTag({ content: script })
}

/// Opens the shell's page and adds the harness `entry` to it as `window[globalName]`.
export async function openWithHarness(page: Page, url: string, entry: string, globalName: string): Promise<void> {
  await page.goto(url)
  await page.getByTestId('app-root').waitFor()
  await injectHarness(page, entry, globalName)
}
