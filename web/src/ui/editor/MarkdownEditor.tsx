import { closeSearchPanel, getSearchQuery, openSearchPanel, replaceAll, replaceNext, searchPanelOpen, setSearchQuery } from '@codemirror/search'
import { Compartment, EditorSelection, EditorState } from '@codemirror/state'
import { EditorView, type ViewUpdate } from '@codemirror/view'
import { useEffect, useImperativeHandle, useRef, useState, type MouseEvent as ReactMouseEvent, type Ref } from 'react'
import { createPortal } from 'react-dom'
import { releaseActiveEditor, setActiveEditor, type ActiveEditorHandle } from './activeEditor'
import { docText } from './docText'
import { EditorFindBar } from './EditorFindBar'
import { editorExtensions, findStateChanged, livePreviewSlot, type EditorCallbacks, type EditorSlots } from './editorExtensions'
import { countMatches, makeFindQuery, matchFrom, nextMatch, previousMatch, type MatchCount } from './findMatches'
import { minimalChange } from './minimalChange'
import { savedTermHighlight, type SavedTerm } from './savedTermHighlight'
import { transcriptInsertion } from './transcriptInsertion'
import { setVoiceGhostEffect } from './voiceGhost'
import './editor.css'

export interface MarkdownEditorHandle {
  openFind(): void
  insertAtCursor(text: string): void
  insertTranscript(text: string): void
  setVoiceGhost(text: string): void
  getSelection(): { from: number; to: number; text: string }
  getCursorCoords(): { x: number; y: number } | null
  focus(): void
}

export interface MarkdownEditorProps {
  value: string
  onChange: (text: string) => void
  onImageFiles: (files: File[]) => void
  isImageFile?: (file: File) => boolean
  onImageDelete?: (address: string, text: string) => void
  highlightTerms?: readonly SavedTerm[]
  onClick?: (event: ReactMouseEvent<HTMLDivElement>) => void
  onSearchTrigger?: (pos: number) => void
  onContextMenu?: (point: { x: number; y: number }) => void
  livePreview?: boolean
  placeholder?: string
  className?: string
  ref?: Ref<MarkdownEditorHandle>
}

const NO_TERMS: readonly SavedTerm[] = []
const NO_MATCH: MatchCount = { total: 0, current: 0 }

function termsKey(terms: readonly SavedTerm[]): string {
  return terms.map((term) => `${term.id}\u0000${term.keyword}`).join('\u0001')
}

/// The note body editor: markdown with live preview, its own find bar, saved-term highlights,
/// image paste and drop, and dictation hooks. Created once per mount; property changes
/// reconfigure it.
export function MarkdownEditor(props: MarkdownEditorProps) {
  const { value, livePreview = true, highlightTerms = NO_TERMS, className, onClick, ref } = props
  const containerRef = useRef<HTMLDivElement>(null)
  const viewRef = useRef<EditorView | null>(null)
  const lastSent = useRef(value)
  const propsRef = useRef(props)
  propsRef.current = props
  const [slots] = useState<EditorSlots>(() => ({ livePreview: new Compartment(), savedTerms: new Compartment() }))
  const [findPanel] = useState(() => {
    const panel = document.createElement('div')
    panel.className = 'editor-find-panel'
    return panel
  })
  const [findOpen, setFindOpen] = useState(false)
  const [query, setQuery] = useState('')
  const [replaceText, setReplaceText] = useState('')
  const [match, setMatch] = useState<MatchCount>(NO_MATCH)
  const searchInputRef = useRef<HTMLInputElement>(null)

  const onUpdate = (update: ViewUpdate) => {
    const { opened, closed, queryChanged } = findStateChanged(update)
    if (opened) setFindOpen(true)
    if (closed) setFindOpen(false)
    if (!searchPanelOpen(update.state)) return
    const current = getSearchQuery(update.state)
    if (opened || queryChanged) setQuery(current.search)
    if (opened || queryChanged || update.docChanged || update.selectionSet) {
      setMatch(current.search ? countMatches(update.state, current) : NO_MATCH)
    }
  }
  const updateRef = useRef(onUpdate)
  updateRef.current = onUpdate

  useEffect(() => {
    const callbacks = (): EditorCallbacks => {
      const current = propsRef.current
      return {
        onChange(text) {
          lastSent.current = text
          current.onChange(text)
        },
        onImageFiles: current.onImageFiles,
        isImageFile: current.isImageFile,
        onImageDelete: current.onImageDelete,
        onSearchTrigger: current.onSearchTrigger,
        onContextMenu: current.onContextMenu,
        onUpdate: (update) => updateRef.current(update),
      }
    }
    const initial = propsRef.current
    const view = new EditorView({
      parent: containerRef.current!,
      state: EditorState.create({
        doc: initial.value,
        extensions: editorExtensions({
          callbacks,
          slots,
          livePreview: initial.livePreview ?? true,
          terms: initial.highlightTerms ?? NO_TERMS,
          placeholder: initial.placeholder,
          findPanel,
        }),
      }),
    })
    viewRef.current = view
    lastSent.current = initial.value
    const active: ActiveEditorHandle = {
      selectAll() {
        view.focus()
        view.dispatch({ selection: EditorSelection.single(0, view.state.doc.length) })
      },
      openFind: () => openSearchPanel(view),
    }
    setActiveEditor(active)
    const onFocusIn = () => setActiveEditor(active)
    view.dom.addEventListener('focusin', onFocusIn)
    return () => {
      view.dom.removeEventListener('focusin', onFocusIn)
      releaseActiveEditor(active)
      view.destroy()
      viewRef.current = null
    }
  }, [slots, findPanel])

  // The host rewrote the text (an AI edit, say): apply only the part that differs.
  useEffect(() => {
    const view = viewRef.current
    if (!view || value === lastSent.current) return
    const change = minimalChange(docText(view.state.doc), value)
    if (change) view.dispatch({ changes: change })
  }, [value])

  const configured = useRef({ livePreview, terms: termsKey(highlightTerms) })
  useEffect(() => {
    const view = viewRef.current
    if (!view || configured.current.livePreview === livePreview) return
    configured.current.livePreview = livePreview
    view.dispatch({ effects: slots.livePreview.reconfigure(livePreviewSlot(livePreview)) })
  }, [livePreview, slots])
  const terms = termsKey(highlightTerms)
  useEffect(() => {
    const view = viewRef.current
    if (!view || configured.current.terms === terms) return
    configured.current.terms = terms
    view.dispatch({ effects: slots.savedTerms.reconfigure(savedTermHighlight(propsRef.current.highlightTerms ?? NO_TERMS)) })
  }, [terms, slots])

  useEffect(() => {
    if (!findOpen) return
    searchInputRef.current?.focus()
    searchInputRef.current?.select()
  }, [findOpen])

  useImperativeHandle(
    ref,
    (): MarkdownEditorHandle => {
      const withView = <T,>(fallback: T, act: (view: EditorView) => T): T => {
        const view = viewRef.current
        return view ? act(view) : fallback
      }
      const replaceSelection = (view: EditorView, text: string) =>
        view.dispatch(view.state.replaceSelection(text), { scrollIntoView: true })
      return {
        openFind: () => withView(undefined, (view) => void openSearchPanel(view)),
        insertAtCursor: (text) => withView(undefined, (view) => replaceSelection(view, text)),
        insertTranscript: (text) =>
          withView(undefined, (view) => {
            const { from, to } = view.state.selection.main
            const before = view.state.sliceDoc(Math.max(0, from - 1), from)
            const after = view.state.sliceDoc(to, to + 1)
            const insert = transcriptInsertion(before, after, text)
            if (insert) replaceSelection(view, insert)
          }),
        setVoiceGhost: (text) =>
          withView(undefined, (view) => view.dispatch({ effects: setVoiceGhostEffect.of(text), scrollIntoView: text !== '' })),
        getSelection: () =>
          withView({ from: 0, to: 0, text: '' }, (view) => {
            const { from, to } = view.state.selection.main
            return { from, to, text: view.state.sliceDoc(from, to) }
          }),
        getCursorCoords: () =>
          withView(null, (view) => {
            const coords = view.coordsAtPos(view.state.selection.main.head)
            return coords ? { x: coords.right, y: coords.bottom } : null
          }),
        focus: () => withView(undefined, (view) => view.focus()),
      }
    },
    [],
  )

  const onContainerMouseDown = (event: ReactMouseEvent<HTMLDivElement>) => {
    const view = viewRef.current
    // Widgets, links and the find bar take their own presses.
    if (!view || event.button !== 0 || event.defaultPrevented || view.hasFocus) return
    if (findPanel.contains(event.target as Node)) return
    const pos = view.posAtCoords({ x: event.clientX, y: event.clientY }) ?? view.state.doc.length
    view.focus()
    view.dispatch({ selection: EditorSelection.cursor(pos) })
  }

  const withView = (act: (view: EditorView) => void) => {
    const view = viewRef.current
    if (view) act(view)
  }
  const onQueryChange = (text: string) => {
    setQuery(text)
    withView((view) => {
      const findQuery = makeFindQuery(text, replaceText)
      const start = view.state.selection.main.from
      view.dispatch({ effects: setSearchQuery.of(findQuery), selection: EditorSelection.cursor(start) })
      const found = text ? matchFrom(view.state, findQuery, start) : null
      if (found) view.dispatch(found)
    })
  }
  const onReplaceChange = (text: string) => {
    setReplaceText(text)
    withView((view) => view.dispatch({ effects: setSearchQuery.of(makeFindQuery(query, text)) }))
  }
  const step = (move: typeof nextMatch) =>
    withView((view) => {
      const found = move(view.state, getSearchQuery(view.state))
      if (found) view.dispatch(found)
    })

  return (
    <div ref={containerRef} className={className} onClick={onClick} onMouseDown={onContainerMouseDown}>
      {findOpen &&
        createPortal(
          <EditorFindBar
            query={query}
            onQueryChange={onQueryChange}
            replaceText={replaceText}
            onReplaceChange={onReplaceChange}
            match={match}
            onNext={() => step(nextMatch)}
            onPrev={() => step(previousMatch)}
            onReplace={() => withView((view) => void replaceNext(view))}
            onReplaceAll={() => withView((view) => void replaceAll(view))}
            onClose={() =>
              withView((view) => {
                closeSearchPanel(view)
                view.focus()
              })
            }
            inputRef={searchInputRef}
          />,
          findPanel,
        )}
    </div>
  )
}
