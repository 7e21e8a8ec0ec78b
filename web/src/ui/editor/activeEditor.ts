/// The editor that was created or focused last: where the workspace sends Ctrl/Cmd+A and +F.

export interface ActiveEditorHandle {
  selectAll(): void
  openFind(): void
}

let activeEditor: ActiveEditorHandle | null = null

export function setActiveEditor(handle: ActiveEditorHandle): void {
  activeEditor = handle
}

/// Forgets `handle` when it is still the active one (its editor is going away).
export function releaseActiveEditor(handle: ActiveEditorHandle): void {
  if (activeEditor === handle) activeEditor = null
}

/// Focuses the active editor and selects its whole document; false when there is none.
export function selectAllInActiveEditor(): boolean {
  activeEditor?.selectAll()
  return activeEditor !== null
}

/// Opens the active editor's find bar; false when there is none.
export function openFindInActiveEditor(): boolean {
  activeEditor?.openFind()
  return activeEditor !== null
}
