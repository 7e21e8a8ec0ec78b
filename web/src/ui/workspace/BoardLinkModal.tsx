/// The link dialog the board asked for: a card of another folder to show at a point, or a memo to
/// link to a card. Picking closes the dialog first, then stores the link.
import type { DepObject, ProjectObject } from '../../data/api'
import { CrossLinkModal } from '../linkModals/CrossLinkModal'
import { MemoLinkModal } from '../linkModals/MemoLinkModal'
import type { LinkRequest, useBoardController } from './useBoardController'
import type { BoardData } from './useWorkspaceData'

const NO_DEPS: DepObject[] = []

interface BoardLinkModalProps {
  request: LinkRequest
  folders: ProjectObject[]
  folder: ProjectObject
  /// The folder's board data, when loaded.
  board: BoardData | null
  folderColors: ReadonlyMap<number, string>
  controller: Pick<ReturnType<typeof useBoardController>, 'linkPickedCard' | 'linkPickedMemo'>
  onClose(): void
}

export function BoardLinkModal({ request, folders, folder, board, folderColors, controller, onClose }: BoardLinkModalProps) {
  const shared = {
    projects: folders,
    currentProjectId: folder.id,
    fromItemId: request.from,
    crossLinks: board?.cross_links ?? NO_DEPS,
    folderColors,
    onClose,
  }
  if (request.kind === 'cross') {
    const { from, x, y } = request
    return (
      <CrossLinkModal
        {...shared}
        onSelect={(card) => {
          onClose()
          void controller.linkPickedCard(from, card, { x, y })
        }}
      />
    )
  }
  const { from } = request
  return (
    <MemoLinkModal
      {...shared}
      deps={board?.deps ?? NO_DEPS}
      onSelect={(memo) => {
        onClose()
        void controller.linkPickedMemo(from, memo)
      }}
    />
  )
}
