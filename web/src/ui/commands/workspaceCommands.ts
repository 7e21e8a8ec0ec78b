/// The workspace's commands and their keys: F1, Escape over the pages, Ctrl/Cmd+A, F, N and T, and
/// Alt+Left/Right through the opened notes. To add one, see commandDescriptor.ts.
import { readClipboardText } from '../workspace/readClipboardText'
import { stepNoteHistory, type NoteNavigationContext } from '../workspace/stepNoteHistory'
import type { PageFlags } from '../workspace/workspaceNavigation'
import { NEW_MEMO, type CardCreation } from './boardCommands'
import type { CommandDescriptor } from './commandDescriptor'

export interface WorkspaceCommandContext extends CardCreation {
  boardCovered(): boolean
  pages: PageFlags
  confirmOpen(): boolean
  /// The login dialog keeps Escape for itself.
  loginOpen: boolean
  /// So does the feedback dialog.
  feedbackOpen: boolean
  searchOverlayOpen(): boolean
  openSearchOverlay(): void
  /// Selects the text of the overlay's search box.
  selectSearchText(): void
  /// Closes the settings page and opens the manual.
  openManual(): void
  closeSettings(): void
  closeIntegration(): void
  /// Selects all in the editor that has the focus; false when there is none.
  selectAllInEditor(): boolean
  /// Opens the find bar of the active editor; false when there is none.
  findInEditor(): boolean
  /// Hands clipboard text to the board's todo hook; false when the board registered none.
  clipboardTodo(text: string): boolean
  /// The context of the latest render, for work that goes on after a wait.
  latest(): WorkspaceCommandContext
}

type WorkspaceCommand = CommandDescriptor<WorkspaceCommandContext>

const OPEN_MANUAL: WorkspaceCommand = {
  id: 'workspace.openManual',
  keys: ['Any-F1'],
  when: (context) => !context.confirmOpen(),
  run: (context) => context.openManual(),
}

const CLOSE_PAGE: WorkspaceCommand = {
  id: 'workspace.closePage',
  keys: ['Any-Escape'],
  skipHandled: true,
  when: (context) =>
    !context.searchOverlayOpen() && !context.pages.manual && !context.loginOpen && !context.feedbackOpen && !context.confirmOpen(),
  run(context) {
    if (context.pages.settings) context.closeSettings()
    else if (context.pages.integration) context.closeIntegration()
    // Escape stays with the page's other listeners.
    return false
  },
}

const SELECT_ALL: WorkspaceCommand = {
  id: 'workspace.selectAll',
  keys: ['Mod-a'],
  skipInText: true,
  when: ({ pages, ...context }) => !pages.settings && !pages.shared && !pages.manual && !context.searchOverlayOpen() && !context.confirmOpen(),
  run: (context) => context.selectAllInEditor(),
}

const FIND: WorkspaceCommand = {
  id: 'workspace.find',
  keys: ['Mod-f'],
  // The focused editor's own find already took it.
  skipHandled: true,
  when: ({ pages, confirmOpen }) => !pages.settings && !pages.shared && !confirmOpen(),
  run(context) {
    if (context.searchOverlayOpen()) context.selectSearchText()
    else if (!context.findInEditor()) context.openSearchOverlay()
  },
}

const CLIPBOARD_TODO: WorkspaceCommand = {
  id: 'board.clipboardTodo',
  keys: ['Mod-t'],
  when: (context) => !context.boardCovered(),
  run(context) {
    // The clipboard answers later; by then the board may be another one, so the context is read after it.
    void readClipboardText().then((text) => {
      const now = context.latest()
      const trimmed = text.trim()
      if (!trimmed || !now.clipboardTodo(trimmed)) now.createCard('todo')
    })
  },
}

export const WORKSPACE_COMMANDS: readonly WorkspaceCommand[] = [OPEN_MANUAL, CLOSE_PAGE, SELECT_ALL, FIND, NEW_MEMO, CLIPBOARD_TODO]

const IS_MAC = typeof navigator !== 'undefined' && navigator.userAgent.includes('Mac')

const noteStep = (direction: 'back' | 'forward', key: string): CommandDescriptor<NoteNavigationContext> => ({
  id: `workspace.note${direction === 'back' ? 'Back' : 'Forward'}`,
  keys: [key],
  // On macOS Alt+arrows move by words in text.
  skipInText: IS_MAC,
  run: (context) => stepNoteHistory(context, direction),
})

export const NOTE_HISTORY_COMMANDS: readonly CommandDescriptor<NoteNavigationContext>[] = [noteStep('back', 'Alt-ArrowLeft'), noteStep('forward', 'Alt-ArrowRight')]
