import fs from 'node:fs'
import path from 'node:path'
import { describe, expect, it } from 'vitest'
import { api } from './api'
import { getDb } from './db'
import type { ProjectObject } from './rows/rowMappers'
import { reconcileVault } from './reconcile/reconcileVault'
import { useTestKit } from './testing/testKit'
import { serializeFolderFile } from './vaultFiles'
import { FOLDER_META_NAME, itemFileName } from './vaultNames'
import { projectDirRel } from './vaultWriter'

const kit = useTestKit()

function relOf(uid: string): string {
  const row = kit.sql.database().prepare("SELECT rel_path FROM vault_index WHERE uid = ? AND entity_type = 'item'").get(uid) as
    | { rel_path: string }
    | undefined
  if (!row) throw new Error(`no card file indexed for ${uid}`)
  return row.rel_path
}

interface Folders {
  top: ProjectObject
  leaf: ProjectObject
  other: ProjectObject
}

// Rewrites the leaf's folder file on disk, newer than its row, as another device's sync leaves it.
async function renameOnDisk({ leaf }: Folders): Promise<void> {
  const file = path.join(kit.vault.root, ...`${await projectDirRel(leaf.id)}/${FOLDER_META_NAME}`.split('/'))
  const updated = '2099-01-01T00:00:00.000+09:00'
  fs.writeFileSync(file, serializeFolderFile({ id: leaf.uid, title: 'Renamed', status: 'active', created: updated, updated }))
  await reconcileVault()
}

describe('a card created after a folder change', () => {
  it.each<[string, (folders: Folders) => Promise<unknown>]>([
    ['the folder renamed', ({ leaf }) => api.updateProject(leaf.id, { name: 'Renamed' })],
    ['its parent renamed', ({ top }) => api.updateProject(top.id, { name: 'Renamed' })],
    ['the folder moved below another', ({ leaf, other }) => api.updateProject(leaf.id, { parent_id: other.id })],
    ['the folder moved to the top', ({ leaf }) => api.updateProject(leaf.id, { parent_id: null })],
    ['the folder renamed by a statement of its own', async ({ leaf }) => (await getDb()).execute('UPDATE projects SET name = ? WHERE id = ?', ['Renamed', leaf.id])],
    ['the folder file renamed on disk and reconciled', renameOnDisk],
  ])('lands under the new path: %s', async (_name, change) => {
    const top = await api.createProject({ name: 'Top' })
    const folders = { top, leaf: await api.createProject({ name: 'Leaf', parent_id: top.id }), other: await api.createProject({ name: 'Other' }) }
    const first = await api.createProjectItem(folders.leaf.id, { title: 'First' })
    const oldDir = await projectDirRel(folders.leaf.id)
    expect(relOf(first.uid)).toBe(`${oldDir}/${itemFileName('First', first.uid)}`)
    await change(folders)
    const newDir = await projectDirRel(folders.leaf.id)
    expect(newDir).not.toBe(oldDir)
    const second = await api.createProjectItem(folders.leaf.id, { title: 'Second' })
    expect(relOf(second.uid)).toBe(`${newDir}/${itemFileName('Second', second.uid)}`)
    expect(second).toEqual(await api.getProjectItem(second.id))
  })

  it('lands under the new path when a rename is answered while its insert is on the way', async () => {
    const folder = await api.createProject({ name: 'Leaf' })
    await api.createProjectItem(folder.id, { title: 'First' })
    let renamed = false
    kit.bridge.handle('plugin:sql|execute', async (payload) => {
      const { query } = payload as { query: string }
      if (!renamed && query.includes('INSERT INTO project_items')) {
        renamed = true
        await api.updateProject(folder.id, { name: 'Renamed' })
      }
      return kit.sql.invoke('plugin:sql|execute', payload as Record<string, unknown>)
    })
    const card = await api.createProjectItem(folder.id, { title: 'Second' })
    expect(renamed).toBe(true)
    expect(relOf(card.uid)).toBe(`notes/Renamed.${folder.uid}/${itemFileName('Second', card.uid)}`)
  })

  it('fails without a row or a file once its folder is gone', async () => {
    const folder = await api.createProject({ name: 'Gone' })
    await api.createProjectItem(folder.id, { title: 'First' })
    await api.deleteProject(folder.id)
    await expect(api.createProjectItem(folder.id, { title: 'Second' })).rejects.toThrow(`Project ${folder.id} not found`)
    expect(kit.sql.database().prepare("SELECT COUNT(*) AS n FROM project_items WHERE title = 'Second'").get()).toEqual({ n: 0 })
  })
})
