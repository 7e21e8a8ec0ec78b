/// What the sidebar needs of the workspace around it.
import type { ProjectObject } from '../../data/api'
import type { ConfirmFn } from '../workspace/confirmStack'
import type { SidebarAccountState } from './SidebarAccount'

export interface SidebarWorkspace {
  folders: ProjectObject[]
  /// True until the folder list's first read has arrived.
  loading: boolean
  selectedId: number | null
  homeShown: boolean
  /// The settings page or the help manual fills the main area.
  settingsOrManualOpen: boolean
  /// The folder row a board card is dragged over.
  cardDragHoverId: number | null
  /// True while a page, overlay or dialog owns the arrow keys.
  treeKeysBlocked(): boolean
  /// Shows a locally changed list at once, before the facade has it.
  setFolders(folders: ProjectObject[]): void
  reloadFolders(): Promise<ProjectObject[]>
  closePages(): void
  showHome(): void
  leaveHome(): void
  /// Closes the pages, leaves home and selects the folder.
  openFolder(id: number): void
  select(id: number | null): void
  confirm: ConfirmFn
  removeKeptConfirm(): void
  showError(error: unknown): void
  /// The company-account area; null outside the office network.
  account: SidebarAccountState | null
}
