// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { api } from '../../data/api'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'
import { connectNotion } from '../../integrations/notion/notionAuth'
import type { NotionCell, NotionProperty } from '../../integrations/notion/notionDatabaseModel'
import { resolveNotionImportFolder } from '../../integrations/notion/notionImport'
import { DATABASE_ID, fakeDatabase, OPEN_VIEW, useNotionTestKit } from '../../integrations/notion/testing/notionTestKit'
import { Cell } from './NotionCell'
import { NotionSidePanel } from './NotionSidePanel'

vi.setConfig({ testTimeout: 30_000 })

const t = useNotionTestKit()
const wait = { timeout: WAIT_LIMIT_MS }
const ALL_URL = `https://www.notion.so/${DATABASE_ID}?v=${'a1'.repeat(16)}`
const OPEN_URL = `https://www.notion.so/${DATABASE_ID}?v=${OPEN_VIEW}`

afterEach(() => {
  cleanup()
  vi.restoreAllMocks()
})

const queries = () => t.notion.toolCalls().filter((call) => call.name === 'notion-query-data-sources')
const tableText = () => [...document.querySelectorAll('.task-notion-table tr')].map((row) => [...row.children].map((cell) => cell.textContent).join(' | '))
const importButton = () => screen.getByRole('button', { name: /메모로 가져오기|가져오는 중…/ }) as HTMLButtonElement

async function openDatabase(rows = 3) {
  t.notion.databases = [fakeDatabase(rows)]
  await connectNotion()
  // Addresses opened from here on are views and pages, not the sign-in.
  t.browser = async () => undefined
  render(<NotionSidePanel open onClose={() => undefined} />)
  const field = await screen.findByPlaceholderText(/노션 페이지 검색/, {}, wait)
  fireEvent.change(field, { target: { value: `https://www.notion.so/Tasks-${DATABASE_ID}` } })
  await screen.findByRole('tablist', { name: '노션 뷰' }, wait)
  await waitFor(() => expect(document.querySelector('.task-notion-table')).not.toBeNull(), wait)
}

async function importedMemo() {
  await waitFor(() => expect(importButton().disabled).toBe(false), wait)
  fireEvent.click(importButton())
  await screen.findByText("'Notion 메모' 폴더에 '팀 할 일' 메모를 저장했습니다.", {}, wait)
  const [memo] = (await api.getProjectItems(await resolveNotionImportFolder())).items
  return memo.content
}

describe('NotionDatabaseView in the panel', () => {
  it('shows the first view as a table with tabs, the row count and the property list', async () => {
    await openDatabase()
    expect(screen.getAllByRole('tab').map((tab) => [tab.textContent, tab.getAttribute('aria-selected'), tab.title])).toEqual([
      ['전체', 'true', 'table'],
      ['진행 중', 'false', 'table'],
    ])
    expect(tableText()).toEqual(['이름 | 상태 | 완료', '할 일 1 | 진행 중 | ', '할 일 2 | 완료 | ', '할 일 3 | 진행 중 | '])
    expect([...document.querySelectorAll<HTMLInputElement>('.task-notion-check')].map((box) => [box.checked, box.getAttribute('aria-label')])).toEqual([
      [false, '☐'],
      [true, '☑'],
      [false, '☐'],
    ])
    const chip = document.querySelector<HTMLElement>('.task-notion-chip')!
    expect([chip.textContent, chip.style.getPropertyValue('--chip-c')]).toEqual(['진행 중', 'var(--folder-color-5)'])
    expect(screen.getByText('할 일 · 3행')).toBeTruthy()
    expect(screen.getByText('속성 3개')).toBeTruthy()
    expect(document.querySelector('.task-notion-props')!.textContent).toContain('상태 status · 옵션 2')

    fireEvent.click(screen.getByRole('button', { name: '노션에서 전체 보기' }))
    await waitFor(() => expect(t.opened.at(-1)).toBe(ALL_URL), wait)
  })

  it('switches to the other view and imports its table under a source line pointing to the view', async () => {
    await openDatabase()
    fireEvent.click(screen.getByRole('tab', { name: '진행 중' }))
    await waitFor(() => expect(tableText()).toEqual(['이름 | 상태', '할 일 1 | 진행 중', '할 일 3 | 진행 중']), wait)
    expect(screen.getByRole('tab', { name: '진행 중' }).getAttribute('aria-selected')).toBe('true')
    expect((await importedMemo()).split('\n')).toEqual([
      `> 출처: 노션 [팀 할 일](${OPEN_URL})`,
      '',
      '| 이름 | 상태 |',
      '| --- | --- |',
      `| [할 일 1](https://www.notion.so/${'e'.repeat(31)}1) | 진행 중 |`,
      `| [할 일 3](https://www.notion.so/${'e'.repeat(31)}3) | 진행 중 |`,
    ])
  })

  it('imports the partial rows of a large view with the note about them', async () => {
    await openDatabase(150)
    expect(screen.getByText('할 일 · 100행 (일부만 표시 · 최대 100행)')).toBeTruthy()
    const content = await importedMemo()
    expect(content.split('\n')[0]).toBe(`> 출처: 노션 [팀 할 일](${ALL_URL})`)
    expect(content.endsWith('\n\n> 일부 행 100개만 가져왔습니다. 전체 내용은 노션에서 확인하세요.')).toBe(true)
    expect(content.split('\n').filter((line) => line.startsWith('| [할 일'))).toHaveLength(100)
  })

  it('tells rows it cannot read, and "다시 시도" reads them again past the caches', async () => {
    t.notion.queryAnswers = ['알 수 없는 답']
    t.notion.databases = [fakeDatabase(2)]
    await connectNotion()
    render(<NotionSidePanel open onClose={() => undefined} />)
    fireEvent.change(await screen.findByPlaceholderText(/노션 페이지 검색/, {}, wait), { target: { value: `https://www.notion.so/${DATABASE_ID}` } })
    await screen.findByText('노션 행 응답 형식을 해석하지 못했습니다. 새로고침 후에도 계속되면 노션에서 확인해 주세요.', { exact: false }, wait)
    expect(importButton().disabled).toBe(true)
    fireEvent.click(screen.getByRole('button', { name: '다시 시도' }))
    await waitFor(() => expect(tableText()).toHaveLength(3), wait)
    expect(queries()).toHaveLength(2)
  })

  it('reads a cached view again from Notion after "새로고침"', async () => {
    await openDatabase()
    fireEvent.click(screen.getByRole('tab', { name: '진행 중' }))
    await waitFor(() => expect(tableText()).toHaveLength(3), wait)
    fireEvent.click(screen.getByRole('tab', { name: '전체' }))
    await waitFor(() => expect(tableText()).toHaveLength(4), wait)
    expect(queries()).toHaveLength(2)
    fireEvent.click(screen.getByRole('tab', { name: '진행 중' }))
    await waitFor(() => expect(tableText()).toHaveLength(3), wait)
    fireEvent.click(screen.getByRole('button', { name: /새로고침/ }))
    await waitFor(() => expect(queries()).toHaveLength(3), wait)
    await waitFor(() => expect(importButton().disabled).toBe(false), wait)
    // The refresh reads the page under the view's address and queries that view only.
    expect(t.notion.toolCalls().filter((call) => call.name === 'notion-fetch').at(-1)?.args.id).toBe(OPEN_URL)
    expect(screen.getByRole('tab', { name: '진행 중' }).getAttribute('aria-selected')).toBe('true')
    expect((queries()[2].args.data as { view_url: string }).view_url).toBe(OPEN_URL)
  })

  it('opens a row page in the panel from its title', async () => {
    await openDatabase()
    fireEvent.click(screen.getByRole('button', { name: '할 일 2' }))
    await waitFor(() => expect(t.notion.toolCalls().at(-1)?.args.id).toBe(`https://www.notion.so/${'e'.repeat(31)}2`), wait)
  })
})

describe('Cell', () => {
  const prop = (type: string, options: NotionProperty['options'] = []): NotionProperty => ({ name: 'p', type, options, readOnly: false })
  const cell = (fields: Partial<NotionCell>): NotionCell => ({ text: 'x', items: [], ...fields })

  it.each<[string, NotionCell, NotionProperty | undefined, string]>([
    ['a checkbox', cell({ text: '☑', checked: true }), prop('checkbox'), '<input class="task-notion-check" readonly="" aria-label="☑" type="checkbox" checked="">'],
    ['an empty text', cell({ text: '' }), prop('select'), ''],
    ['markdown', cell({ text: 'a b', markdown: '**a** b' }), prop('title'), '<div class="md-body task-notion-cell-md"><p><strong>a</strong> b</p>\n</div>'],
    ['chips with a palette colour and without', cell({ text: 'a, b', items: ['a', 'b'] }), prop('multi_select', [{ name: 'a', color: 'red' }, { name: 'b', color: 'gray' }]), '<span class="task-notion-chip" style="--chip-c: var(--folder-color-2);">a</span><span class="task-notion-chip">b</span>'],
    ['a status given as text alone', cell({ text: '완료' }), prop('status'), '<span class="task-notion-chip">완료</span>'],
    ['rich text as markdown', cell({ text: '*기울임*' }), prop('rich_text'), '<div class="md-body task-notion-cell-md"><p><em>기울임</em></p>\n</div>'],
    ['plain text of another type', cell({ text: '*그대로*' }), prop('number'), '*그대로*'],
    ['plain text without a property', cell({ text: '값' }), undefined, '값'],
  ])('renders %s', (_, value, property, html) => {
    const { container } = render(<Cell cell={value} prop={property} onOpen={() => undefined} />)
    expect(container.innerHTML).toBe(html)
  })

  it('opens Notion links in the panel and other links in the browser', async () => {
    t.browser = async () => undefined
    const onOpen = vi.fn()
    const notionUrl = `https://www.notion.so/${'e'.repeat(32)}`
    render(<Cell cell={cell({ links: [{ label: '관련', url: notionUrl }, { label: '문서', url: 'https://docs.test/a' }] })} prop={prop('relation')} onOpen={onOpen} />)
    expect(document.body.textContent).toBe('관련, 문서')
    fireEvent.click(screen.getByText('관련'))
    fireEvent.click(screen.getByText('문서'))
    expect(onOpen).toHaveBeenCalledWith(notionUrl)
    await waitFor(() => expect(t.opened).toEqual(['https://docs.test/a']), wait)
  })
})
