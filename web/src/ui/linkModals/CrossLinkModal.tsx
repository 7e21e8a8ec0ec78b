/// Picks a card of another folder to link the asking card with.
import { FolderSymlink } from 'lucide-react'
import { useMemo } from 'react'
import type { DepObject, ItemObject } from '../../data/api'
import { LinkPickerDialog } from './LinkPickerDialog'
import { crossLinkable, folderRows, linkedIds, type PickerFolder } from './linkPicker'

export interface CrossLinkModalProps {
  projects: readonly PickerFolder[]
  currentProjectId: number
  fromItemId: number
  crossLinks: readonly Pick<DepObject, 'from_item_id' | 'to_item_id'>[]
  folderColors: ReadonlyMap<number, string>
  onSelect(card: ItemObject): void
  onClose(): void
}

export function CrossLinkModal(props: CrossLinkModalProps) {
  const { projects, currentProjectId, fromItemId, crossLinks } = props
  const rows = useMemo(() => folderRows(projects, currentProjectId), [projects, currentProjectId])
  const linked = useMemo(() => linkedIds(fromItemId, crossLinks), [fromItemId, crossLinks])
  return (
    <LinkPickerDialog
      title="다른 폴더 연결"
      icon={<FolderSymlink size={16} />}
      rows={rows}
      initialFolderId={null}
      folderColors={props.folderColors}
      noFolders="다른 폴더가 없습니다"
      noCards="연결할 수 있는 카드가 없습니다"
      eligible={(items) => crossLinkable(items, linked)}
      onSelect={props.onSelect}
      onClose={props.onClose}
    />
  )
}
