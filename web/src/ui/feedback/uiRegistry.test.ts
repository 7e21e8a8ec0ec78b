// @vitest-environment jsdom
import { describe, expect, it } from 'vitest'
import { describeElement, formatUiRef, matchEntry, resolveUiPath, UI_REGISTRY, type ElementDescription } from './uiRegistry'

const el = (classes: string, title?: string): ElementDescription => ({ classes: classes.split(' ').filter(Boolean), title })

describe('matchEntry', () => {
  it.each([
    [el('task-header-settings hdr-tip', '도움말 (F1)'), '도움말 버튼'],
    [el('task-header-settings hdr-tip', '설정'), '설정 버튼'],
    [el('task-header-settings hdr-tip', '기능 추가·수정 요청하기'), '기능 요청 버튼'],
    [el('task-header-settings', '다른 버튼'), null],
    [el('task-header-settings'), null],
    [el('board-card-editor fullscreen'), '전체 화면 편집 창'],
    [el('board-card-editor'), '카드 편집 창'],
    [el('board-card memo selected'), '메모 카드'],
    [el('board-card'), '카드'],
    [el('board-card-menu board-link-menu'), '카드 연결 메뉴'],
    [el('board-card-menu'), '카드 메뉴'],
    [el('board-card-body'), null],
  ])('%j is %s', (element, name) => {
    expect(matchEntry(element)?.name ?? null).toBe(name)
  })

  it('holds 62 entries, each naming its chapter but the last', () => {
    expect(UI_REGISTRY).toHaveLength(62)
    expect(UI_REGISTRY.filter((entry) => !entry.manual).map((entry) => entry.name)).toEqual(['본문 영역'])
    for (const entry of UI_REGISTRY.slice(0, -1)) expect(entry.manual).toMatch(/^\d\d-\S+$/)
  })
})

describe('resolveUiPath', () => {
  // The pointed element first, the document root last.
  const memoCard = [el('board-card-title'), el('board-card memo'), el('board-canvas-inner'), el('board-canvas'), el('board-wrap'), el('task-main'), el('task-view-body'), el('')]
  it.each([
    ['a memo card on the board', memoCard, { label: '본문 영역 › 보드 › 캔버스 › 메모 카드', deepestIndex: 1 }],
    ['nested areas of one name, once', [el('board-card-menu'), el('board-card-menu'), el('task-main')], { label: '본문 영역 › 카드 메뉴', deepestIndex: 0 }],
    ['the help button in the header', [el('lucide'), el('task-header-settings hdr-tip', '도움말 (F1)'), el('memo-view-header')], { label: '상단 헤더 › 도움말 버튼', deepestIndex: 1 }],
    ['nothing registered', [el('board-card-title'), el('x')], null],
    ['an empty chain', [], null],
  ])('%s', (_, chain, expected) => {
    expect(resolveUiPath(chain)).toEqual(expected)
  })
})

describe('describeElement', () => {
  it('takes a header button\'s data-tip as its title, a real title first', () => {
    const button = document.createElement('button')
    button.className = 'task-header-settings hdr-tip'
    button.dataset.tip = '도움말 (F1)'
    expect(describeElement(button)).toEqual({ classes: ['task-header-settings', 'hdr-tip'], title: '도움말 (F1)' })
    button.title = '설정'
    expect(matchEntry(describeElement(button))?.name).toBe('설정 버튼')
    expect(describeElement(document.createElement('div'))).toEqual({ classes: [], title: undefined })
  })
})

it('formats a reference with a trailing space', () => {
  expect(formatUiRef('보드 › 메모 카드')).toBe('[화면: 보드 › 메모 카드] ')
})
