/// The card editor's menus and AI actions: the AI title, the head menu, the action row, the
/// selection menu and the dialogs they open, all reading the editor's current texts.
import { Check, Copy, FileImage, ImagePlus, Printer, Search, Share2 } from 'lucide-react'
import { useRef, useState } from 'react'
import { api, type ItemObject } from '../../data/api'
import { copyPlainText } from '../kit/copyText'
import { errorMessage, type EditorAccess } from './editorAccess'
import type { HeadMenuEntry } from './EditorHeadMenu'
import { FloatingMenu, keepInWindow, type MenuPlace } from './FloatingMenu'
import { useEventGeneration } from './useEventGeneration'
import { useInfographic, type ImageMemoCallbacks } from './useInfographic'
import { useNoteOutput } from './useNoteOutput'
import { useOrganize } from './useOrganize'
import { useTodoFromMemos } from './useTodoFromMemos'

const COPIED_MS = 1500

export interface EditorActionCallbacks extends ImageMemoCallbacks {
  onGenerateTodo?(cardId: number, body: string): void
  getLinkedMemos?(cardId: number): ItemObject[] | Promise<ItemObject[]>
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

  const headEntries: HeadMenuEntry[] = [
    { label: copied ? '복사됨' : '복사', title: '메모 내용을 클립보드로 복사', icon: copied ? <Check size={13} /> : <Copy size={13} />, run: () => void copy(), keepOpen: true },
    ...(isTodo ? [] : [{ label: '메모 내 검색', title: '본문 상단에 검색·바꾸기 바 열기 (Ctrl/⌘+F)', icon: <Search size={13} />, run: () => access.editor.current?.openFind() }]),
    { label: '이미지 저장', title: '제목과 본문을 PNG 이미지로 저장', icon: <FileImage size={13} />, run: () => void output.saveImage() },
    ...(isTodo ? [] : [{ label: '인포그래픽 변환', title: '메모를 인포그래픽으로 변환하고 연결된 메모로 자동 저장', icon: <ImagePlus size={13} />, run: infographic.open }]),
    // Sharing needs the note's uid.
    ...(access.item().uid ? [{ label: '공유하기', title: '다른 루모라 사용자에게 메모 공유 (본문·이미지가 서버에 저장됨)', icon: <Share2 size={13} />, run: () => callbacks().onShare() }] : []),
    { label: '인쇄', title: '제목과 본문을 시스템 인쇄 대화상자로 인쇄', icon: <Printer size={13} />, run: () => void output.print() },
  ]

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
    headEntries,
    actionButtons,
    overlays,
    openSelectionMenu: (point: { x: number; y: number }) => setSelectionMenu(keepInWindow({ left: point.x, top: point.y }, 150, 100)),
  }
}
