// Builds the editor harness once and injects it into a page of the running shell.
import { createRequire } from 'node:module'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import type { Page } from '@playwright/test'

const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..')
const WEB = path.join(REPO, 'web')

let built: Promise<{ script: string; style: string }> | undefined

function build(): Promise<{ script: string; style: string }> {
  const esbuild = createRequire(path.join(WEB, 'package.json'))('esbuild')
  return esbuild
    .build({
      entryPoints: [path.join(REPO, 'e2e/harness/editorHarness.tsx')],
      bundle: true,
      format: 'iife',
      globalName: 'editorHarness',
      jsx: 'automatic',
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

/// Opens the shell's page and mounts a MarkdownEditor holding `value` into it. The page's policy
/// admits no injected script, so the test's context must bypass it (`bypassCSP`).
export async function openEditor(page: Page, url: string, value: string): Promise<void> {
  built ??= build()
  const { script, style } = await built
  await page.goto(url)
  await page.getByTestId('app-root').waitFor()
  await page.addStyleTag({ content: style })
  await page.addScriptTag({ content: script })
  await page.evaluate((text) => window.editorHarness.mount(text), value)
}

/// What the harness exposes on the page (see harness/editorHarness.tsx).
export interface EditorHarness {
  mount(value: string): Promise<void>
  record: { text: string; imageFiles: string[]; deleted: string[] }
  handle: { current: { openFind(): void } | null }
  view(): {
    state: { doc: { toString(): string; line(n: number): { from: number; to: number } }; selection: { main: { from: number; to: number } } }
    coordsAtPos(pos: number): { left: number; right: number; top: number; bottom: number } | null
    contentDOM: HTMLElement
    hasFocus: boolean
  }
  selection(): [number, number]
}

declare global {
  interface Window {
    editorHarness: EditorHarness
  }
}
