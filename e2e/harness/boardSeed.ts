// Fills the database of the running shell through the page's data facade, so that the real
// workspace shows a board of known cards after a reload. Nothing of it ships with the product.
import { api, type ItemInput } from '../../web/src/data/api'

/// Creates the folder and its cards in order; resolves to the folder id and the card ids.
export async function seed(folder: string, items: ItemInput[]): Promise<{ folderId: number; itemIds: number[] }> {
  const project = await api.createProject({ name: folder })
  const itemIds: number[] = []
  for (const item of items) itemIds.push((await api.createProjectItem(project.id, item)).id)
  return { folderId: project.id, itemIds }
}
