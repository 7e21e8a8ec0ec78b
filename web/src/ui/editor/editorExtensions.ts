/// The note editor's fixed configuration; what the host may switch later sits in compartments.
import { defaultKeymap, history, historyKeymap, indentMore, insertTab } from '@codemirror/commands'
import { getSearchQuery, openSearchPanel, search, searchPanelOpen } from '@codemirror/search'
import { Compartment, EditorSelection, type Extension } from '@codemirror/state'
import { EditorView, drawSelection, keymap, placeholder as placeholderText, type ViewUpdate } from '@codemirror/view'
import { docText } from './docText'
import { imageDeleteHandlerFacet } from './livePreview/imageDeleteHandler'
import { markdownLivePreview } from './livePreview/markdownLivePreview'
import { mdTheme } from './mdTheme'
import { noteMarkdown } from './noteMarkdown'
import { savedTermHighlight, type SavedTerm } from './savedTermHighlight'
import { voiceGhostDecorations, voiceGhostField } from './voiceGhost'

/// The host's callbacks, read at call time so the newest ones are always used.
export interface EditorCallbacks {
  onChange(text: string): void
  onImageFiles(files: File[]): void
  isImageFile?(file: File): boolean
  onImageDelete?(address: string, text: string): void
  onSearchTrigger?(pos: number): void
  onContextMenu?(point: { x: number; y: number }): void
  /// Told of every update, for the find bar's state.
  onUpdate(update: ViewUpdate): void
}

export interface EditorSlots {
  livePreview: Compartment
  savedTerms: Compartment
}

export function livePreviewSlot(on: boolean): Extension {
  return on ? markdownLivePreview() : []
}

const isImageByType = (file: File) => file.type.startsWith('image/')

function imageFiles(files: Iterable<File>, callbacks: () => EditorCallbacks): File[] {
  const isImage = callbacks().isImageFile ?? isImageByType
  return Array.from(files).filter((file) => isImage(file))
}

function pastedFiles(event: ClipboardEvent): File[] {
  const files: File[] = []
  for (const item of Array.from(event.clipboardData?.items ?? [])) {
    const file = item.kind === 'file' ? item.getAsFile() : null
    if (file) files.push(file)
  }
  return files
}

function editorKeys(callbacks: () => EditorCallbacks): Extension {
  return keymap.of([
    {
      key: 'Shift-Enter',
      run(view) {
        const trigger = callbacks().onSearchTrigger
        if (!trigger) return false
        trigger(view.state.selection.main.head)
        return true
      },
    },
    { key: 'Tab', run: (view) => (view.state.selection.main.empty ? insertTab(view) : indentMore(view)) },
    { key: 'Mod-f', run: openSearchPanel },
    ...defaultKeymap,
    ...historyKeymap,
  ])
}

function editorEvents(callbacks: () => EditorCallbacks): Extension {
  const takeImages = (event: Event, files: Iterable<File>) => {
    const images = imageFiles(files, callbacks)
    if (images.length === 0) return false
    event.preventDefault()
    event.stopPropagation()
    callbacks().onImageFiles(images)
    return true
  }
  return EditorView.domEventHandlers({
    mousedown(event, view) {
      if (event.button !== 0 || view.state.doc.length > 0) return false
      view.focus()
      view.dispatch({ selection: EditorSelection.cursor(0) })
      return true
    },
    // A paste with any image file passes only the images on; its text is not pasted.
    paste: (event) => takeImages(event, pastedFiles(event)),
    drop: (event) => takeImages(event, event.dataTransfer?.files ?? []),
    contextmenu(event, view) {
      const onContextMenu = callbacks().onContextMenu
      if (!onContextMenu || view.state.selection.main.empty) return false
      event.preventDefault()
      onContextMenu({ x: event.clientX, y: event.clientY })
      return true
    },
  })
}

function updateListener(callbacks: () => EditorCallbacks): Extension {
  return EditorView.updateListener.of((update) => {
    if (update.docChanged) callbacks().onChange(docText(update.state.doc))
    callbacks().onUpdate(update)
  })
}

/// Whether the update opened or closed the search panel, or changed its query.
export function findStateChanged(update: ViewUpdate): { opened: boolean; closed: boolean; queryChanged: boolean } {
  const wasOpen = searchPanelOpen(update.startState)
  const isOpen = searchPanelOpen(update.state)
  return {
    opened: isOpen && !wasOpen,
    closed: wasOpen && !isOpen,
    queryChanged: !getSearchQuery(update.state).eq(getSearchQuery(update.startState)),
  }
}

export interface EditorSetup {
  callbacks: () => EditorCallbacks
  slots: EditorSlots
  livePreview: boolean
  terms: readonly SavedTerm[]
  placeholder?: string
  /// The empty element the find bar is rendered into.
  findPanel: HTMLElement
}

export function editorExtensions(setup: EditorSetup): Extension {
  const { callbacks, slots } = setup
  return [
    history(),
    drawSelection(),
    EditorView.lineWrapping,
    editorKeys(callbacks),
    search({
      top: true,
      caseSensitive: false,
      literal: true,
      createPanel: () => ({ dom: setup.findPanel, top: true }),
      scrollToMatch: (range) => EditorView.scrollIntoView(range, { y: 'center' }),
    }),
    noteMarkdown(),
    voiceGhostField,
    voiceGhostDecorations,
    slots.livePreview.of(livePreviewSlot(setup.livePreview)),
    imageDeleteHandlerFacet.of((address, text) => callbacks().onImageDelete?.(address, text)),
    slots.savedTerms.of(savedTermHighlight(setup.terms)),
    mdTheme,
    setup.placeholder ? placeholderText(setup.placeholder) : [],
    updateListener(callbacks),
    editorEvents(callbacks),
  ]
}
