// Seeds folders and cards through the injected copy of the data facade (harness/boardSeed.ts), so that
// the real workspace shows known boards after a reload. The test must run with `bypassCSP`.
import type { Page } from '@playwright/test'
import type { ItemInput } from '../../web/src/data/api'
import { injectHarness } from './harnessBundle'

declare global {
  interface Window {
    boardSeed: { seed(folder: string, items: ItemInput[]): Promise<{ folderId: number; itemIds: number[] }> }
  }
}

/** Creates each folder with its cards, in order; answers the ids of each. */
export async function seedBoards(page: Page, folders: [name: string, items: ItemInput[]][]): Promise<{ folderId: number; itemIds: number[] }[]> {
  await injectHarness(page, 'boardSeed.ts', 'boardSeed')
  const made = []
  for (const [name, items] of folders) made.push(await page.evaluate(([name, items]) => window.boardSeed.seed(name, items), [name, items] as const))
  return made
}
