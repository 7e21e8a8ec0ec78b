/// Deleting a folder: two questions when it holds cards, the second naming only non-zero counts.
import { api, type ProjectObject } from '../../data/api'
import type { ConfirmFn } from '../workspace/confirmStack'

export function deletionQuestion(name: string, hasChildren: boolean): string {
  return hasChildren
    ? `⚠️ '${name}' 폴더를 삭제하면 모든 하위 폴더와 그 안의 메모·할 일이 전부 함께 삭제됩니다. 삭제된 데이터는 절대 복구할 수 없습니다. 정말 삭제할까요?`
    : `⚠️ '${name}' 폴더를 삭제하면 폴더 안의 모든 메모·할 일이 전부 함께 삭제됩니다. 삭제된 데이터는 절대 복구할 수 없습니다. 정말 삭제할까요?`
}

/// The second question, or null when the folder holds no cards.
export function countsQuestion(counts: { todo_count: number; memo_count: number }): string | null {
  const parts: string[] = []
  if (counts.todo_count > 0) parts.push(`할 일 ${counts.todo_count}건`)
  if (counts.memo_count > 0) parts.push(`메모 ${counts.memo_count}건`)
  return parts.length === 0 ? null : `⚠️ 폴더 안의 ${parts.join(', ')}이 전부 삭제됩니다. 정말 삭제할까요?`
}

export interface DeletionDeps {
  folders: readonly ProjectObject[]
  selectedId: number | null
  confirm: ConfirmFn
  removeKept: () => void
  showError: (error: unknown) => void
  reloadFolders: () => Promise<ProjectObject[]>
  select: (id: number | null) => void
}

/// Asks, counts behind the open first dialog, asks again when there are cards, then deletes and
/// reloads; a deleted selection passes to the first folder left.
export async function deleteFolder(folder: Pick<ProjectObject, 'id' | 'name'>, deps: DeletionDeps): Promise<void> {
  const hasChildren = deps.folders.some((other) => other.parent_id === folder.id)
  if (!(await deps.confirm(deletionQuestion(folder.name, hasChildren), 'delete', { keepOnConfirm: true }))) return
  let counts: { todo_count: number; memo_count: number }
  try {
    counts = await api.countProjectItemsDeep(folder.id)
  } catch (error) {
    deps.removeKept()
    deps.showError(error)
    return
  }
  const second = countsQuestion(counts)
  if (second !== null && !(await deps.confirm(second, 'delete'))) {
    deps.removeKept()
    return
  }
  deps.removeKept()
  try {
    await api.deleteProject(folder.id)
  } catch (error) {
    deps.showError(error)
    return
  }
  const left = await deps.reloadFolders()
  if (deps.selectedId === folder.id) deps.select(left[0]?.id ?? null)
}
