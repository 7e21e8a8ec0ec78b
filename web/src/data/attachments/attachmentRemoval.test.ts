import fs from 'node:fs'
import path from 'node:path'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { api } from '../api'
import { reconcileVault } from '../reconcile/reconcileVault'
import { installTestKit, type TestKit } from '../testing/testKit'
import { vaultFileList } from '../testing/vaultListing'
import { isSelfWriteEcho, resetVaultBridgeForTests } from '../vaultBridge'
import { tombstoneRel } from '../vaultNames'
import { saveAttachmentBytes } from './attachmentFiles'
import { attachmentNames, vaultRelOf } from './attachmentNames'
import { deleteAttachmentIfUnreferenced } from './attachmentRemoval'
import { insertAttachment } from './attachmentRows'
import { descriptionCache } from './descriptionCache'

let kit: TestKit
beforeEach(() => {
  kit = installTestKit()
  descriptionCache.clear()
})
afterEach(() => kit.dispose())

const NAMES = attachmentNames('2026-03', '0123456789abcdef', 'png')
const FILES = [NAMES.display, NAMES.original, NAMES.sidecar].map(vaultRelOf)

/// A scaled attachment with both image files and its sidecar, used by the card `text` of folder "Work".
async function attached(text: string): Promise<{ itemId: number; folderId: number }> {
  const folder = await api.createProject({ name: 'Work' })
  const item = await api.createProjectItem(folder.id, { title: 'photo', content: text })
  await saveAttachmentBytes(NAMES.display, new Blob([new Uint8Array([1, 2, 3])]))
  await saveAttachmentBytes(NAMES.original, new Blob([new Uint8Array([4, 5, 6])]))
  await insertAttachment({ id: NAMES.id, itemId: item.id, originalName: 'photo.png', mime: 'image/png', sizeBytes: 3,
    width: 2000, height: 1000, displayPath: vaultRelOf(NAMES.display), originalPath: vaultRelOf(NAMES.original),
    displaySizeBytes: 3, displayWidth: 1280, displayHeight: 640 })
  descriptionCache.set(NAMES.address, '고양이')
  return { itemId: item.id, folderId: folder.id }
}
const attachmentRows = () => kit.sql.database().prepare('SELECT id FROM attachments').all()
const link = `![photo](${NAMES.address})`

describe('deleteAttachmentIfUnreferenced', () => {
  it.each([
    { name: 'the editor still shows it', current: 'again LINK', exclude: true, other: false },
    { name: "the card's saved text has it and it is not excluded", current: '', exclude: false, other: false },
    { name: 'another card shows it', current: '', exclude: true, other: true },
  ])('keeps an image still referred to: $name', async ({ current, exclude, other }) => {
    const { itemId, folderId } = await attached(link)
    if (other) await api.createProjectItem(folderId, { title: 'other', content: `see ${link}` })
    const options = { currentText: current.replace('LINK', link), excludeItemId: exclude ? itemId : null }
    expect(await deleteAttachmentIfUnreferenced(NAMES.address, options)).toBe(false)
    expect(vaultFileList(kit)).toEqual(expect.arrayContaining(FILES))
    expect(attachmentRows()).toHaveLength(1)
  })

  it('ignores an address that names no attachment', async () => {
    await attached('')
    expect(await deleteAttachmentIfUnreferenced('/attachments/2026-03/../0123456789abcdef.png')).toBe(false)
    expect(attachmentRows()).toHaveLength(1)
  })

  it('deletes by an upper-case address, without self-write marks, and answers false once nothing is left', async () => {
    const { itemId } = await attached(link)
    resetVaultBridgeForTests()
    const upper = `/attachments/2026-03/${NAMES.id.toUpperCase()}.PNG`
    expect(await deleteAttachmentIfUnreferenced(upper, { excludeItemId: itemId, currentText: '' })).toBe(true)
    expect(vaultFileList(kit).filter((rel) => rel.startsWith('attachments/'))).toEqual([])
    expect(attachmentRows()).toEqual([])
    expect(kit.vault.readText(tombstoneRel(NAMES.id))).not.toBeNull()
    // The watcher's echo reaches the page as a change from outside.
    expect(FILES.some((rel) => isSelfWriteEcho(rel))).toBe(false)
    expect(await deleteAttachmentIfUnreferenced(upper, { excludeItemId: itemId })).toBe(false)
  })

  it('keeps an image whose address the editor shows in another case', async () => {
    const { itemId } = await attached(link)
    expect(await deleteAttachmentIfUnreferenced(NAMES.address, { excludeItemId: itemId, currentText: link.toUpperCase() })).toBe(false)
    expect(attachmentRows()).toHaveLength(1)
  })

  it('deletes an image only the edited card had, with a tombstone another device follows', async () => {
    const { itemId } = await attached(`before ${link}`)
    expect(await deleteAttachmentIfUnreferenced(NAMES.address, { excludeItemId: itemId, currentText: 'before' })).toBe(true)
    expect(vaultFileList(kit).filter((rel) => rel.startsWith('attachments/'))).toEqual([])
    expect(attachmentRows()).toEqual([])
    expect(descriptionCache.has(NAMES.address)).toBe(false)
    const tombstone = kit.vault.readText(tombstoneRel(NAMES.id))
    expect(JSON.parse(tombstone ?? '{}')).toMatchObject({ type: 'attachment' })

    // Here, a later reconciliation neither restores the sidecar nor changes anything.
    await reconcileVault()
    expect(vaultFileList(kit).filter((rel) => rel.startsWith('attachments/'))).toEqual([])

    // Another device still has the row and its sidecar; the sidecar vanishes as the tombstone arrives.
    kit.dispose()
    kit = installTestKit()
    await attached('')
    fs.rmSync(path.join(kit.vault.root, FILES[2]))
    const tombstoneFile = path.join(kit.vault.root, tombstoneRel(NAMES.id))
    fs.mkdirSync(path.dirname(tombstoneFile), { recursive: true })
    fs.writeFileSync(tombstoneFile, tombstone ?? '')
    await reconcileVault()
    expect(attachmentRows()).toEqual([])
    expect(vaultFileList(kit)).not.toContain(FILES[2])
  })
})
