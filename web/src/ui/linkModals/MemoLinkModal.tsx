/// Picks a memo, of this folder or another, to link to the asking card.
import { Link } from 'lucide-react'
import { useMemo } from 'react'
import type { DepObject, ItemObject } from '../../data/api'
import { LinkPickerDialog } from './LinkPickerDialog'
import { folderRows, linkedIds, memoLinkable, type PickerFolder } from './linkPicker'

type LinkEnds = Pick<DepObject, 'from_item_id' | 'to_item_id'>

export interface MemoLinkModalProps {
  projects: readonly PickerFolder[]
  currentProjectId: number
  fromItemId: number
  deps: readonly LinkEnds[]
  crossLinks: readonly LinkEnds[]
  folderColors: ReadonlyMap<number, string>
  onSelect(card: ItemObject): void
  onClose(): void
}

export function MemoLinkModal(props: MemoLinkModalProps) {
  const { projects, currentProjectId, fromItemId, deps, crossLinks } = props
  // The asking card's own folder comes first, without its children (they are roots of the tree).
  const rows = useMemo(() => {
    const own = projects.find((folder) => folder.id === currentProjectId)
    return [...(own ? [{ folder: own, depth: 0 }] : []), ...folderRows(projects, currentProjectId)]
  }, [projects, currentProjectId])
  const linked = useMemo(() => linkedIds(fromItemId, deps, crossLinks), [fromItemId, deps, crossLinks])
  return (
    <LinkPickerDialog
      title="메모 연결"
      icon={<Link size={16} />}
      rows={rows}
      initialFolderId={rows.some((row) => row.folder.id === currentProjectId) ? currentProjectId : null}
      folderColors={props.folderColors}
      noFolders="폴더가 없습니다"
      noCards="연결할 수 있는 메모가 없습니다"
      eligible={(items) => memoLinkable(items, fromItemId, linked)}
      onSelect={props.onSelect}
      onClose={props.onClose}
    />
  )
}
