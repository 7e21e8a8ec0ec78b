/// What the editor's menus and AI actions may read and change of the open editor: always the texts
/// as the user sees them, never the stored ones.
import type { RefObject } from 'react'
import type { ItemObject } from '../../data/api'
import type { MarkdownEditorHandle } from '../editor/MarkdownEditor'

export interface EditorAccess {
  item(): ItemObject
  title(): string
  /// The body: a memo's text, a todo's serialised checklist.
  body(): string
  /// A todo's entry texts and its add field, one per line; a memo's body.
  titleSource(): string
  /// Changes as typing does: the save is scheduled and the live content reported.
  setTitle(text: string): void
  setBody(text: string): void
  /// Adds unticked entries after a todo's existing ones; a given title only for a card without one.
  appendEntries(items: string[], title: string): void
  saveNow(): Promise<boolean>
  uploadImage(file: File): void
  editor: RefObject<MarkdownEditorHandle | null>
  /// The workspace layer dialogs and menus go into.
  layer(): HTMLElement | null
  showError(text: string): void
  showNotice(text: string, ms?: number): void
  clearMessages(): void
  /// False once the editor left the screen.
  alive(): boolean
}

export const errorMessage = (error: unknown) => (error instanceof Error ? error.message : String(error))
