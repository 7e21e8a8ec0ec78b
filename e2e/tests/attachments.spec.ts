import { existsSync, readdirSync, readFileSync } from 'node:fs'
import path from 'node:path'
import { openWithHarness } from '../support/harnessBundle'
import { expect, test, type RunningShell } from '../support/shell'
import { selectRows } from '../support/workspace'

test.use({ bypassCSP: true })

interface AttachmentHarness {
  makeImage(type: string, width: number, height: number): Promise<Blob>
  attachImage(file: Blob, name: string, itemId: number | null): Promise<string>
  deleteAttachmentIfUnreferenced(address: string, options?: { currentText?: string }): Promise<boolean>
  storedSize(rel: string, type: string): Promise<{ width: number; height: number } | null>
}

declare global {
  interface Window {
    attachmentHarness: AttachmentHarness
  }
}

/// The files of the attachment in its month folder, sorted; none when the folder went with them.
function filesOf(vault: string, displayRel: string, id: string): string[] {
  const dir = path.join(vault, path.dirname(displayRel))
  return existsSync(dir) ? readdirSync(dir).filter((name) => name.startsWith(id)).sort() : []
}

// What each type's files begin with (WebP: "RIFF", four bytes of length, "WEBP").
const SIGNATURE: Record<string, RegExp> = {
  png: /^\x89PNG/,
  jpg: /^\xff\xd8\xff/,
  webp: /^RIFF[\s\S]{4}WEBP/,
  gif: /^GIF8/,
  svg: /^<svg/,
}

async function attachmentRow(shell: RunningShell, id: string): Promise<Record<string, unknown> | undefined> {
  return (await selectRows<Record<string, unknown>>(shell,
    'SELECT width, height, display_width, display_height, original_path FROM attachments WHERE id = ?', [id]))[0]
}

const CASES = [
  { type: 'image/png', ext: 'png', size: [2000, 1000], display: [1280, 640] },
  { type: 'image/png', ext: 'png', size: [1280, 700], display: null },
  { type: 'image/jpeg', ext: 'jpg', size: [3000, 1], display: [1280, 1] },
  { type: 'image/webp', ext: 'webp', size: [1500, 300], display: [1280, 256] },
  { type: 'image/svg+xml', ext: 'svg', size: [3000, 1000], display: null },
  { type: 'image/gif', ext: 'gif', size: [1, 1], display: null },
] as const

test('attached images are scaled to the display width in their own type, keeping the original', async ({ page, shell }) => {
  await openWithHarness(page, shell.url, 'attachmentHarness.ts', 'attachmentHarness')
  await expect(page.getByTestId('app-root')).toHaveAttribute('data-startup', 'done')
  for (const { type, ext, size, display } of CASES) {
    await test.step(`${type} ${size.join('×')}`, async () => {
      const link = await page.evaluate(async ([type, width, height]) => {
        const image = await window.attachmentHarness.makeImage(type, width, height)
        return window.attachmentHarness.attachImage(image, `sample.${type.split('/')[1]}`, null)
      }, [type, size[0], size[1]] as const)
      const match = new RegExp(`^!\\[sample\\.[^\\]]+\\]\\(/(attachments/\\d{4}-\\d{2}/([0-9a-f]{16})\\.${ext})\\)$`).exec(link)
      expect(match, link).not.toBeNull()
      const [, displayRel, id] = match!
      const originalRel = displayRel.replace(`.${ext}`, `.orig.${ext}`)
      const shown = display ?? size

      expect(filesOf(path.join(shell.dataDir, 'vault'), displayRel, id)).toEqual(
        [`${id}.json`, ...(display ? [`${id}.orig.${ext}`] : []), `${id}.${ext}`].sort(),
      )
      expect(readFileSync(path.join(shell.dataDir, 'vault', displayRel)).toString('latin1')).toMatch(SIGNATURE[ext])
      expect(await page.evaluate(([rel, type]) => window.attachmentHarness.storedSize(rel, type), [displayRel, type])).toEqual({
        width: shown[0],
        height: shown[1],
      })
      if (display) {
        expect(await page.evaluate(([rel, type]) => window.attachmentHarness.storedSize(rel, type), [originalRel, type])).toEqual({
          width: size[0],
          height: size[1],
        })
      }
      expect(await attachmentRow(shell, id)).toEqual({ width: size[0], height: size[1], display_width: shown[0],
        display_height: shown[1], original_path: display ? originalRel : null })
    })
  }
})

test('an image no card refers to any more is deleted with its original and sidecar, leaving a tombstone', async ({ page, shell }) => {
  await openWithHarness(page, shell.url, 'attachmentHarness.ts', 'attachmentHarness')
  await expect(page.getByTestId('app-root')).toHaveAttribute('data-startup', 'done')
  const link = await page.evaluate(async () => {
    const image = await window.attachmentHarness.makeImage('image/png', 1600, 100)
    return window.attachmentHarness.attachImage(image, 'wide.png', null)
  })
  const address = /\((\/attachments\/[^)]+)\)/.exec(link)![1]
  const id = path.basename(address).split('.')[0]
  const vault = path.join(shell.dataDir, 'vault')
  expect(await page.evaluate(([address, text]) => window.attachmentHarness.deleteAttachmentIfUnreferenced(address, { currentText: text }),
    [address, link])).toBe(false)
  expect(await page.evaluate((address) => window.attachmentHarness.deleteAttachmentIfUnreferenced(address), address)).toBe(true)
  expect(filesOf(vault, address.slice(1), id)).toEqual([])
  expect(await attachmentRow(shell, id)).toBeUndefined()
  expect(existsSync(path.join(vault, '.lumoranote', 'tombstones', `${id}.json`))).toBe(true)
})
