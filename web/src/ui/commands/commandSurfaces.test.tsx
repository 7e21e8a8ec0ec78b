// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { BoardCard } from '../board/BoardCard'
import { BoardTopBar } from '../board/BoardTopBar'
import type { CardHandlers } from '../board/cardHandlers'
import { makeItem } from '../testing/boardFixture'
import { useWorkspaceKeys, type WorkspaceKeyContext } from '../workspace/useWorkspaceKeys'
import { BOARD_TOP_BAR, CARD_MENU, NEW_MEMO, type BoardBarContext } from './boardCommands'
import { WORKSPACE_COMMANDS } from './workspaceCommands'

afterEach(cleanup)

function workspaceContext(fields: Partial<WorkspaceKeyContext> = {}): WorkspaceKeyContext {
  return {
    pages: { settings: false, manual: false, shared: false, integration: false },
    confirmOpen: () => false,
    loginOpen: false,
    feedbackOpen: false,
    searchOverlayOpen: () => false,
    openSearchOverlay: vi.fn(),
    selectSearchText: vi.fn(),
    openManual: vi.fn(),
    closeSettings: vi.fn(),
    closeIntegration: vi.fn(),
    selectAllInEditor: () => false,
    findInEditor: () => false,
    createCard: vi.fn(),
    clipboardTodo: () => false,
    ...fields,
  }
}

function barContext(fields: Partial<BoardBarContext> = {}): BoardBarContext {
  return {
    hiddenCount: 0,
    hiddenOpen: false,
    toggleHidden: vi.fn(),
    createCard: vi.fn(),
    startVoiceMemo: vi.fn(),
    sortKey: null,
    nextDate: 1,
    nextTitle: 1,
    arrange: vi.fn(),
    restoreUserPositions: vi.fn(),
    selectedCount: 0,
    deleteSelected: vi.fn(),
    openFolderInfo: vi.fn(),
    listActive: false,
    listEmpty: false,
    enterList: vi.fn(),
    leaveList: vi.fn(),
    listSort: 'created',
    setListSort: vi.fn(),
    stack: null,
    ...fields,
  }
}

function Workspace({ keys, bar }: { keys: WorkspaceKeyContext; bar: BoardBarContext }) {
  useWorkspaceKeys(keys)
  return <BoardTopBar ref={null} context={bar} />
}

describe('one descriptor, every place that offers it', () => {
  it('the new-memo command is both the Ctrl/Cmd+N shortcut and the top-bar button', () => {
    expect(WORKSPACE_COMMANDS).toContain(NEW_MEMO)
    expect(BOARD_TOP_BAR).toContain(NEW_MEMO)
    const keys = workspaceContext()
    const bar = barContext()
    render(<Workspace keys={keys} bar={bar} />)

    const button = screen.getByTitle(NEW_MEMO.title as string)
    expect(button.textContent?.trim()).toBe(NEW_MEMO.label)
    fireEvent.click(button)
    expect(bar.createCard).toHaveBeenCalledWith('memo')

    expect(fireEvent.keyDown(window, { key: 'n', metaKey: true })).toBe(false)
    expect(keys.createCard).toHaveBeenCalledWith('memo')
  })

  it.each([
    ['a confirmation', { confirmOpen: () => true }],
    ['the search overlay', { searchOverlayOpen: () => true }],
    ['the settings page', { pages: { settings: true, manual: false, shared: false, integration: false } }],
  ])('the shortcut stays off while %s covers the board, the button shows all the same', (_name, fields) => {
    const keys = workspaceContext(fields)
    render(<Workspace keys={keys} bar={barContext()} />)
    expect(fireEvent.keyDown(window, { key: 'n', ctrlKey: true })).toBe(true)
    expect(keys.createCard).not.toHaveBeenCalled()
    expect(screen.getByTitle(NEW_MEMO.title as string)).not.toBeNull()
  })

  it('the top bar shows counted buttons only while they count something, with the count in the label', () => {
    const { rerender } = render(<BoardTopBar ref={null} context={barContext()} />)
    expect(screen.queryByTitle('숨긴 완료 목록 보기')).toBeNull()
    expect(screen.queryByTitle('선택한 카드 삭제')).toBeNull()
    const bar = barContext({ hiddenCount: 2, hiddenOpen: true, selectedCount: 3, sortKey: 'title', nextTitle: -1 })
    rerender(<BoardTopBar ref={null} context={bar} />)
    expect(screen.getByTitle('숨긴 완료 목록 보기').className).toBe('board-hidden-btn open')
    expect(screen.getByTitle('숨긴 완료 목록 보기').textContent?.trim()).toBe('완료 2')
    fireEvent.click(screen.getByTitle('선택한 카드 삭제'))
    expect(bar.deleteSelected).toHaveBeenCalled()
    const sort = within(document.querySelector<HTMLElement>('.board-sort-group')!)
    expect(sort.getAllByRole('button').map((button) => [button.textContent, button.className])).toEqual([
      ['날짜', ''],
      ['제목', 'active'],
      ['사용자', ''],
    ])
    fireEvent.click(sort.getByTitle('제목 역순(하→가)으로 정렬'))
    expect(bar.arrange).toHaveBeenCalledWith('title')
  })

  it('the list/canvas switch: list mode swaps the arranging buttons for the list order', () => {
    const empty = barContext({ listEmpty: true })
    const { rerender } = render(<BoardTopBar ref={null} context={empty} />)
    expect((screen.getByTitle('목록 보기 — 왼쪽 카드 목록과 함께 전체 화면으로 봅니다') as HTMLButtonElement).disabled).toBe(true)
    const canvas = barContext()
    rerender(<BoardTopBar ref={null} context={canvas} />)
    fireEvent.click(screen.getByTitle('목록 보기 — 왼쪽 카드 목록과 함께 전체 화면으로 봅니다'))
    expect(canvas.enterList).toHaveBeenCalled()
    expect(screen.queryByText('스택')).toBeNull()

    const listed = barContext({ listActive: true, listSort: 'updated' })
    rerender(<BoardTopBar ref={null} context={listed} />)
    expect(screen.queryByTitle('목록 보기 — 왼쪽 카드 목록과 함께 전체 화면으로 봅니다')).toBeNull()
    const groups = document.querySelectorAll<HTMLElement>('.board-sort-group')
    expect(groups).toHaveLength(1)
    expect(within(groups[0]).getAllByRole('button').map((button) => [button.textContent, button.className])).toEqual([
      ['생성일', ''],
      ['수정일', 'active'],
      ['제목', ''],
    ])
    fireEvent.click(screen.getByTitle('제목 가나다순으로 정렬'))
    expect(listed.setListSort).toHaveBeenCalledWith('title')
    fireEvent.click(screen.getByTitle('카드 보기 — 자유 배치 보드로 돌아갑니다'))
    expect(listed.leaveList).toHaveBeenCalled()
  })

  it('the card menu lists its commands in order and hands the pressed entry as the delete anchor', () => {
    const item = makeItem(7, { title: '회의록', content: '', created_at: '2025-01-31 09:00:00' })
    const handlers = new Proxy({} as Record<string, unknown>, { get: (target, key: string) => (target[key] ??= vi.fn()) }) as unknown as CardHandlers
    render(
      <BoardCard item={item} x={0} y={0} w={260} h={200} z={undefined} accent="red" dragging={false} selected={false}
        dropMove={false} snapTarget={false} menuOpen xref={null} xrefAccent={undefined} handlers={handlers} />,
    )
    const menu = within(document.querySelector<HTMLElement>('.board-card-menu')!)
    expect(menu.getAllByRole('button').map((button) => button.textContent?.trim())).toEqual(CARD_MENU.map((command) => command.label))
    fireEvent.click(menu.getByTitle('카드 숨기기 (연결된 메모 포함)'))
    expect(handlers.menuHide).toHaveBeenCalledWith(item)
    fireEvent.click(menu.getByTitle('항목 삭제'))
    expect(handlers.menuDelete).toHaveBeenCalledWith(item, { x: 0, y: 0 })
  })
})
