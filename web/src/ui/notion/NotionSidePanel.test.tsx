// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { api } from '../../data/api'
import { getDb } from '../../data/db'
import { nowIso } from '../../data/localTime'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'
import { connectNotion } from '../../integrations/notion/notionAuth'
import { resolveNotionImportFolder } from '../../integrations/notion/notionImport'
import { fakePage, useNotionTestKit } from '../../integrations/notion/testing/notionTestKit'
import { NotionSidePanel } from './NotionSidePanel'

vi.setConfig({ testTimeout: 30_000 })

const t = useNotionTestKit()
const wait = { timeout: WAIT_LIMIT_MS }

afterEach(() => {
  cleanup()
  vi.restoreAllMocks()
})

const PAGE = fakePage(7, { title: '주간 [계획]', markdown: '# 주간\n\n<callout icon="💡">할 일</callout>\n\n<img src="x" onerror="alert(1)">\n\n[다른 페이지](https://www.notion.so/' + fakePage(8).id + ')' })
const OTHER = fakePage(8, { title: '다른 페이지' })
const searches = () => t.notion.toolCalls().filter((call) => call.name === 'notion-search')
const fetches = () => t.notion.toolCalls().filter((call) => call.name === 'notion-fetch' && call.args.id !== 'self')

async function openConnected(props: Partial<Parameters<typeof NotionSidePanel>[0]> = {}) {
  t.notion.pages = [PAGE, OTHER, fakePage(9, { title: 'abc 노트' })]
  await connectNotion()
  const onClose = vi.fn()
  render(<NotionSidePanel open onClose={onClose} {...props} />)
  const field = await screen.findByPlaceholderText('노션 페이지 검색 또는 notion.so 주소 붙여넣기', {}, wait)
  return { field, onClose }
}

async function cacheRow(id: string, title: string, minutesAgo: number) {
  await (await getDb()).execute('INSERT INTO notion_page_cache (page_id, title, url, markdown, last_edited, fetched_at) VALUES (?, ?, ?, ?, ?, ?)', [
    id,
    title,
    `https://www.notion.so/${id}`,
    '캐시된 본문',
    '',
    nowIso(new Date(Date.now() - minutesAgo * 60_000)),
  ])
}

describe('NotionSidePanel', () => {
  it('shows the connect view without a connection and the workspace once connected', async () => {
    render(<NotionSidePanel open onClose={() => undefined} />)
    expect(await screen.findByRole('button', { name: '노션 연결' }, wait)).toBeTruthy()
    fireEvent.click(screen.getByRole('button', { name: '노션 연결' }))
    await screen.findByPlaceholderText(/노션 페이지 검색/, {}, wait)
    expect(document.querySelector('.task-notion-title')!.textContent).toBe('노션 · 오르베인 팀')
    expect(document.querySelector('.task-notion-panel')!.hasAttribute('data-own-links')).toBe(true)
  })

  it('opens a pasted page address at once, without a search, and clears the field', async () => {
    const { field } = await openConnected()
    fireEvent.change(field, { target: { value: ` https://www.notion.so/Weekly-${PAGE.id} ` } })
    await screen.findByRole('button', { name: /메모로 가져오기/ }, wait)
    await waitFor(() => expect(document.querySelector('.task-notion-title')!.textContent).toBe('주간 [계획]'), wait)
    expect(searches()).toEqual([])
    expect(fetches()).toHaveLength(1)
    fireEvent.keyDown(window, { key: 'Escape' })
    expect((await screen.findByPlaceholderText(/노션 페이지 검색/, {}, wait) as HTMLInputElement).value).toBe('')
  })

  it('sends one search for quick typing, with the last text', async () => {
    const { field } = await openConnected()
    for (const text of ['a', 'ab', 'abc']) fireEvent.change(field, { target: { value: text } })
    await screen.findByText('검색 결과 1건', {}, wait)
    expect(searches().map((call) => call.args.query)).toEqual(['abc'])
  })

  it.each([
    [10, false, 0],
    [40, true, 1],
  ])('a page cached %i minutes ago shows stale: %s, and is fetched %i times', async (minutes, stale, requests) => {
    await cacheRow(OTHER.id, '다른 페이지 (캐시)', minutes)
    await openConnected()
    fireEvent.click(await screen.findByText('다른 페이지 (캐시)', {}, wait))
    await screen.findByText('캐시된 본문', {}, wait).catch(() => undefined)
    if (stale) {
      await waitFor(() => expect(document.querySelector('.task-notion-title')!.textContent).toBe('다른 페이지'), wait)
      expect(screen.queryByText('캐시본')).toBeNull()
    } else {
      expect(screen.getByText('캐시된 본문')).toBeTruthy()
      expect(screen.queryByText('캐시본')).toBeNull()
    }
    expect(fetches()).toHaveLength(requests)
  })

  it('leaves the page, then clears the search, then closes on Escape', async () => {
    const { field, onClose } = await openConnected()
    fireEvent.change(field, { target: { value: 'abc' } })
    fireEvent.click(await screen.findByText('abc 노트', {}, wait))
    await screen.findByRole('button', { name: '목록으로' }, wait)
    fireEvent.keyDown(window, { key: 'Escape' })
    const back = (await screen.findByPlaceholderText(/노션 페이지 검색/, {}, wait)) as HTMLInputElement
    expect(back.value).toBe('abc')
    fireEvent.keyDown(window, { key: 'Escape' })
    await waitFor(() => expect(back.value).toBe(''), wait)
    expect(onClose).not.toHaveBeenCalled()
    fireEvent.keyDown(window, { key: 'Escape' })
    expect(onClose).toHaveBeenCalledTimes(1)
  })

  it('shows the page sanitised, follows Notion links inside it and imports it with an escaped source line', async () => {
    const onImported = vi.fn()
    const { field } = await openConnected({ onImported })
    fireEvent.change(field, { target: { value: `https://www.notion.so/x-${PAGE.id}?a=(1)` } })
    const importButton = await screen.findByRole('button', { name: '메모로 가져오기' }, wait)
    await waitFor(() => expect(document.querySelector('.task-notion-content blockquote')?.textContent).toContain('💡 할 일'), wait)
    const image = document.querySelector('.task-notion-content img')
    expect(image?.getAttribute('onerror')).toBeNull()

    await waitFor(() => expect((importButton as HTMLButtonElement).disabled).toBe(false), wait)
    fireEvent.click(importButton)
    await screen.findByText("'Notion 메모' 폴더에 '주간 [계획]' 메모를 저장했습니다.", {}, wait)
    const folderId = await resolveNotionImportFolder()
    expect(onImported).toHaveBeenCalledWith(folderId)
    const [memo] = (await api.getProjectItems(folderId)).items
    expect(memo.title).toBe('주간 [계획]')
    expect(memo.content.split('\n')[0]).toBe(`> 출처: 노션 [주간 \\[계획\\]](https://www.notion.so/x-${PAGE.id}?a=%281%29)`)
    expect(memo.content).toContain('> 💡 할 일')

    fireEvent.click(screen.getByText('다른 페이지'))
    await waitFor(() => expect(document.querySelector('.task-notion-title')!.textContent).toBe('다른 페이지'), wait)
  })
})

describe('connecting and disconnecting in the panel', () => {
  it('disconnects only after the question, back to the connect view with the cache emptied', async () => {
    const { field } = await openConnected()
    fireEvent.change(field, { target: { value: `https://www.notion.so/${OTHER.id}` } })
    fireEvent.click(await screen.findByRole('button', { name: '목록으로' }, wait))
    await screen.findByText('최근 본 페이지', {}, wait)
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true)
    fireEvent.click(screen.getByRole('button', { name: '연결 해제' }))
    expect(screen.getByRole('button', { name: '연결 해제' })).toBeTruthy()
    fireEvent.click(screen.getByRole('button', { name: '연결 해제' }))
    await screen.findByRole('button', { name: '노션 연결' }, wait)
    expect(confirm).toHaveBeenLastCalledWith('노션 연결을 해제할까요? 가져온 페이지 캐시도 함께 지웁니다.')
    expect(await (await getDb()).select('SELECT page_id FROM notion_page_cache')).toEqual([])
    expect(t.notion.revokedTokens).toHaveLength(1)
  })

  it('tells a failed connect and stays on the connect view', async () => {
    t.notion.registrationRefusal = { status: 400, body: { error: 'invalid_redirect_uri' } }
    render(<NotionSidePanel open onClose={() => undefined} />)
    fireEvent.click(await screen.findByRole('button', { name: '노션 연결' }, wait))
    await screen.findByText('노션 클라이언트 등록에 실패했습니다 (invalid_redirect_uri)', {}, wait)
    expect(screen.getByRole('button', { name: '노션 연결' })).toBeTruthy()
    expect(screen.queryByText('브라우저에서 노션 로그인과 접근 허용을 마치면 자동으로 돌아옵니다.')).toBeNull()
  })
})

describe('resolveNotionImportFolder', () => {
  it('reuses a top-level folder of that name in other letters, but not one inside another folder', async () => {
    const parent = await api.createProject({ name: 'Work' })
    await api.createProject({ name: 'Notion 메모', parent_id: parent.id })
    const created = await resolveNotionImportFolder()
    expect(created).not.toBe(parent.id)
    expect((await api.getProjects()).projects.find((folder) => folder.id === created)).toMatchObject({ name: 'Notion 메모', parent_id: null })
    await api.updateProject(created, { name: '  notion 메모 ' })
    expect(await resolveNotionImportFolder()).toBe(created)
  })
})
