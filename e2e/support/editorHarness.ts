// Injects the editor harness into a page of the running shell.
import type { Page } from '@playwright/test'
import { openWithHarness } from './harnessBundle'

/// Opens the shell's page and mounts a MarkdownEditor holding `value` into it. The page's policy
/// admits no injected script, so the test's context must bypass it (`bypassCSP`).
export async function openEditor(page: Page, url: string, value: string): Promise<void> {
  await openWithHarness(page, url, 'editorHarness.tsx', 'editorHarness')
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
