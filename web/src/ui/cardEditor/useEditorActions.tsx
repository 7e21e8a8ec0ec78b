/// The card editor's menus and AI actions: the AI title, the head menu, the action row, the
/// selection menu and the dialogs they open, all reading the editor's current texts.
import { useRef, useState } from 'react'
import { api } from '../../data/api'
import { copyPlainText } from '../kit/copyText'
import { errorMessage, type EditorAccess } from './editorAccess'
import type { EditorHeadMenuProps } from './EditorHeadMenu'
import { FloatingMenu, keepInWindow, type MenuPlace } from './FloatingMenu'
import { useEventGeneration } from './useEventGeneration'
import { useInfographic, type ImageMemoCallbacks } from './useInfographic'
import { useNoteOutput } from './useNoteOutput'
import { useOrganize } from './useOrganize'
import { useTodoFromMemos, type LinkedMemo } from './useTodoFromMemos'

const COPIED_MS = 1500

export interface EditorActionCallbacks extends ImageMemoCallbacks {
  onGenerateTodo?(cardId: number, body: string): void
  getLinkedMemos?(cardId: number): LinkedMemo[] | Promise<LinkedMemo[]>
  onShare(): void
}

export function useEditorActions(access: EditorAccess, callbacks: () => EditorActionCallbacks) {
  const isTodo = access.item().kind === 'todo'
  const [titling, setTitling] = useState(false)
  const titleRun = useRef(false)
  const [copied, setCopied] = useState(false)
  const [selectionMenu, setSelectionMenu] = useState<MenuPlace | null>(null)
  const organize = useOrganize(access)
  const events = useEventGeneration(access)
  const infographic = useInfographic(access, callbacks)
  const output = useNoteOutput(access)
  const todoEntries = useTodoFromMemos(access, async () => (await callbacks().getLinkedMemos?.(access.item().id)) ?? [])

  const generateTitle = async () => {
    const text = access.titleSource()
    if (!text.trim()) return access.showError(isTodo ? '할 일 항목이 없습니다' : '메모 내용이 없습니다')
    if (titleRun.current) return
    titleRun.current = true
    setTitling(true)
    access.showError('')
    try {
      const title = await api.generateNoteTitle(text)
      if (access.alive()) access.setTitle(title)
    } catch (error) {
      access.showError(errorMessage(error))
    } finally {
      titleRun.current = false
      setTitling(false)
    }
  }

  const copy = async () => {
    try {
      await copyPlainText(access.body())
      setCopied(true)
      setTimeout(() => setCopied(false), COPIED_MS)
    } catch (error) {
      access.showError(errorMessage(error))
    }
  }

  const headMenu: EditorHeadMenuProps['context'] = {
    isTodo,
    // Sharing needs the note's uid.
    canShare: Boolean(access.item().uid),
    copied,
    copy: () => void copy(),
    openFind: () => access.editor.current?.openFind(),
    saveImage: () => void output.saveImage(),
    openInfographic: infographic.open,
    share: () => callbacks().onShare(),
    print: () => void output.print(),
  }

  const selectedText = () => access.editor.current?.getSelection().text ?? ''
  const selectionEntries = [
    { label: '복사', run: () => void (selectedText() && copyPlainText(selectedText()).catch(() => undefined)) },
    {
      label: '자르기',
      run: async () => {
        const text = selectedText()
        if (!text) return
        await copyPlainText(text).catch(() => undefined)
        access.editor.current?.insertAtCursor('')
        access.editor.current?.focus()
      },
    },
  ]

  const generateTodoCard = () => {
    const body = access.body().trim()
    if (!body) return access.showError('본문이 비어 있습니다')
    callbacks().onGenerateTodo?.(access.item().id, body)
  }

  const actionButtons = isTodo ? (
    callbacks().getLinkedMemos && (
      <button type="button" className="board-editor-todo-gen" title="연결된 메모 내용으로 할 일 항목을 자동 생성 (미리보기 후 적용)" onClick={() => void todoEntries.start()}>
        할일 자동 생성
      </button>
    )
  ) : (
    <>
      <button
        type="button"
        className="board-editor-organize"
        title="AI 정리 — 과도한 요약 없이 문맥에 따라 내용을 정리합니다 (요약지침이 있으면 선택 메뉴)"
        disabled={organize.running || !access.body().trim()}
        onClick={(event) => void organize.open({ x: event.clientX, y: event.clientY }, false)}
      >
        요약
      </button>
      {callbacks().onGenerateTodo && (
        <button type="button" className="board-editor-todo-card" title="메모 내용으로 할 일 카드를 만들어 연결선으로 잇는다 (미리보기 후 적용)" onClick={generateTodoCard}>
          할일
        </button>
      )}
      <button type="button" className="board-editor-events" title="메모에서 날짜·시간을 뽑아 구글 캘린더에 등록 (미리보기 후 승인)" onClick={() => void events.start()}>
        일정
      </button>
    </>
  )

  const overlays = (
    <>
      {selectionMenu && (
        <FloatingMenu className="board-selection-menu" place={selectionMenu} layer={access.layer()} onClose={() => setSelectionMenu(null)}>
          {selectionEntries.map((entry) => (
            <button
              key={entry.label}
              type="button"
              onClick={() => {
                setSelectionMenu(null)
                void entry.run()
              }}
            >
              {entry.label}
            </button>
          ))}
          <button
            type="button"
            disabled={organize.running}
            onClick={(event) => {
              setSelectionMenu(null)
              void organize.open({ x: event.clientX, y: event.clientY }, true)
            }}
          >
            AI 요정
          </button>
        </FloatingMenu>
      )}
      {organize.elements}
      {events.elements}
      {infographic.elements}
      {todoEntries.elements}
    </>
  )

  return {
    titling,
    generateTitle: () => void generateTitle(),
    headMenu,
    actionButtons,
    overlays,
    openSelectionMenu: (point: { x: number; y: number }) => setSelectionMenu(keepInWindow({ left: point.x, top: point.y }, 150, 100)),
  }
}
