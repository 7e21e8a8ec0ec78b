import { afterEach, describe, expect, it, vi } from 'vitest'
import { useTestKit } from '../testing/testKit'
import { indexLines } from '../testing/vaultListing'
import { getAttachmentDescriptions, getAttachmentOriginalName, insertAttachment, setAttachmentDescription, type NewAttachment } from './attachmentRows'

const kit = useTestKit()
afterEach(() => {
  vi.restoreAllMocks()
})

const ID = '0123456789abcdef'
const SIDECAR = `attachments/2026-03/${ID}.json`

function attachment(overrides: Partial<NewAttachment> = {}): NewAttachment {
  return { id: ID, itemId: null, originalName: ' photo.png ', mime: 'image/png', sizeBytes: 2000, width: 2000, height: 1000,
    displayPath: `attachments/2026-03/${ID}.png`, originalPath: `attachments/2026-03/${ID}.orig.png`, displaySizeBytes: 900,
    displayWidth: 1280, displayHeight: 640, ...overrides }
}
const sidecar = () => JSON.parse(kit.vault.readText(SIDECAR) ?? 'null') as Record<string, unknown> | null

describe('attachment rows', () => {
  it('a new row gets its sidecar, and a description rewrites it', async () => {
    await insertAttachment(attachment())
    expect(sidecar()).toMatchObject({ id: ID, item: null, original_name: ' photo.png ', display_width: 1280, description: null })
    expect(indexLines(kit)).toContain(`attachment ${SIDECAR}`)

    await setAttachmentDescription(ID, '{"이미지설명":"고양이","이미지텍스트":""}')
    expect(sidecar()?.description).toBe('{"이미지설명":"고양이","이미지텍스트":""}')
    expect(await getAttachmentOriginalName(ID)).toBe('photo.png')
  })

  it('a failed sidecar write keeps the row', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    kit.bridge.handle('vault_write', () => {
      throw '쓰기 실패'
    })
    await insertAttachment(attachment({ originalName: '   ' }))
    expect(kit.sql.database().prepare('SELECT id FROM attachments').all()).toEqual([{ id: ID }])
    expect(await getAttachmentOriginalName(ID)).toBeNull()
    expect(warn).toHaveBeenCalledWith('[vault] write-through failed:', '쓰기 실패')
  })

  it('descriptions are looked up once per display path, with or without the leading slash', async () => {
    await insertAttachment(attachment())
    await insertAttachment(attachment({ id: 'fedcba9876543210', displayPath: 'attachments/2026-03/fedcba9876543210.gif' }))
    await setAttachmentDescription(ID, '  고양이  ')
    await setAttachmentDescription('fedcba9876543210', '   ')
    const selects = () => kit.bridge.calls.filter((call) => call.cmd === 'plugin:sql|select').length
    const before = selects()
    const found = await getAttachmentDescriptions([`/attachments/2026-03/${ID}.png`, `attachments/2026-03/${ID}.png`,
      'attachments/2026-03/fedcba9876543210.gif'])
    expect(selects() - before).toBe(1)
    expect([...found]).toEqual([[`/attachments/2026-03/${ID}.png`, '고양이']])
    expect(await getAttachmentDescriptions([])).toEqual(new Map())
  })
})
