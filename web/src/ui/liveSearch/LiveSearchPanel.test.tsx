// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react'
import { useState } from 'react'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { startFakeBrave, type FakeBrave } from '@fakes/fakeBrave'
import { startFakeLlmServer, type FakeLlmServer } from '@fakes/fakeLlmServer'
import { connectMeetingSearch } from '../../ai/meetingSearch/connectMeetingSearch'
import { KEYWORD_PROMPT_HEAD, SUMMARY_SYSTEM } from '../../ai/meetingSearch/keywordPrompts'
import { api, type ItemObject } from '../../data/api'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { eventually } from '../testing/eventually'
import { LiveSearchPanel, type LiveDraft } from './LiveSearchPanel'

const kit = useTestKit()
let brave: FakeBrave
let llm: FakeLlmServer
let disconnect: () => void

beforeEach(async () => {
  brave = await startFakeBrave()
  llm = await startFakeLlmServer()
  installFakeHttp(kit.bridge, { 'https://api.search.brave.com': brave.server.origin })
  brave.results = [{ title: '환율 소식', description: '원달러 환율 설명', url: 'https://news.example.com/a' }]
  await updateAppSettings({ brave_search_api_key: 'k', ai_util_api_url: llm.address, ai_util_model: 'fake/small' })
  disconnect = connectMeetingSearch()
})
afterEach(async () => {
  cleanup()
  disconnect()
  await Promise.all([brave.close(), llm.close()])
})

const extracting = (keywords: string[]) =>
  llm.script({ systemPrefix: KEYWORD_PROMPT_HEAD }, { content: JSON.stringify(keywords.map((keyword) => ({ keyword, confidence: 0.9 }))) })
const summarising = () => llm.script({ systemPrefix: SUMMARY_SYSTEM }, { content: '{"summary":"요약된 설명"}' })
const extractions = () => llm.chats.filter((chat) => chat.body.messages[0].content.startsWith(KEYWORD_PROMPT_HEAD))

async function memo(content: string): Promise<ItemObject> {
  const folder = await api.createProject({ name: '회의' })
  return api.createProjectItem(folder.id, { kind: 'memo', title: '회의 메모', content })
}

const storedKeywords = async (item: ItemObject) => (await api.getItemSearchCards(item.id)).cards.map((card) => card.keyword)
const shownKeywords = () => [...document.querySelectorAll('.meeting-card-keyword')].map((node) => node.textContent)

// A board in miniature: the panel of one memo, a Shift+Enter button and a close switch.
function renderPanel(item: ItemObject, text = item.content, reactStrictMode = false) {
  const draft = { current: { id: item.id, text } as LiveDraft | null }
  let saved = 0
  function Board() {
    const [trigger, setTrigger] = useState({ seq: 0, cursor: null as number | null })
    const [open, setOpen] = useState(true)
    return (
      <>
        <button onClick={() => setTrigger((last) => ({ seq: last.seq + 1, cursor: text.length }))}>shift-enter</button>
        <button onClick={() => setOpen(false)}>close</button>
        {open && (
          <LiveSearchPanel
            item={item}
            draftRef={draft}
            onCardsSaved={() => void saved++}
            style={{}}
            collapsed={false}
            onToggleCollapse={() => undefined}
            analyzeSeq={trigger.seq}
            analyzeCursorPos={trigger.cursor}
          />
        )}
      </>
    )
  }
  render(<Board />, { reactStrictMode })
  return { draft, saves: () => saved, press: (name: string) => fireEvent.click(screen.getByText(name)) }
}

describe('LiveSearchPanel', () => {
  it('stores each card as it arrives, so nothing waits for the panel to close', async () => {
    extracting(['환율', '금리'])
    summarising()
    const item = await memo("다음 주 '환율' 전망 정리, 금리")
    const panel = renderPanel(item)
    expect(screen.getByText('Shift+Enter를 누르면 관련 정보를 검색합니다')).toBeTruthy()
    panel.press('shift-enter')
    await eventually('both cards stored while the panel is open', async () => expect((await storedKeywords(item)).sort()).toEqual(['금리', '환율']))
    await eventually('both cards shown as saved', () => expect(document.querySelectorAll('.meeting-card-saved')).toHaveLength(2))
    expect(shownKeywords()).toEqual(['금리', '환율'])
    expect(kit.vault.readText(`.lumoranote/cards/${item.uid}.json`)).toContain('"keyword": "환율"')
    // The board reloads its cards once the panel goes, not under an open editor's autosave.
    expect(panel.saves()).toBe(0)

    panel.press('close')
    await eventually('the board told of the saved cards', () => expect(panel.saves()).toBe(1))
    expect((await storedKeywords(item)).sort()).toEqual(['금리', '환율'])
  })

  it('drops a Shift+Enter while a search runs, and does not search shown keywords again', async () => {
    extracting(['환율'])
    summarising()
    const item = await memo('환율 메모')
    const panel = renderPanel(item)
    panel.press('shift-enter')
    await eventually('the search started', () => expect(document.querySelector('.meeting-search-spinner')).not.toBeNull())
    panel.press('shift-enter')
    await eventually('the card', () => expect(shownKeywords()).toEqual(['환율']))
    await eventually('the search ended', () => expect(document.querySelector('.meeting-search-spinner')).toBeNull())
    expect(extractions()).toHaveLength(1)

    panel.press('shift-enter')
    await eventually('the second search', () => expect(extractions()).toHaveLength(2))
    await eventually('nothing left to search', () => screen.getByText('gemma4 판단: 검색할 키워드가 없습니다'))
    expect(brave.searches).toHaveLength(1)
  })

  it('shows saved cards again, removes one from the store, and starts over from the whole text', async () => {
    const item = await memo('환율 금리 유가')
    await api.saveItemSearchCards(item.id, ['환율', '금리', '유가'].map((keyword) => ({ keyword, title: keyword, summary: '', query: keyword, sources: [] })))
    const withCount = { ...item, search_card_count: 3 }
    const panel = renderPanel(withCount)
    await eventually('the saved cards', () => expect(shownKeywords()).toEqual(['유가', '금리', '환율']))

    fireEvent.click(document.querySelector('[data-keyword="금리"] .meeting-card-remove')!)
    await eventually('the card gone', () => expect(shownKeywords()).toEqual(['유가', '환율']))
    expect(await storedKeywords(item)).toEqual(['환율', '유가'])

    extracting(['코스피'])
    summarising()
    panel.press('전체 재검색')
    await eventually('the fresh card', () => expect(shownKeywords()).toEqual(['코스피']))
    await eventually('only the fresh card stored', async () => expect(await storedKeywords(item)).toEqual(['코스피']))
    expect(extractions().at(-1)!.body.messages[1].content).toContain('환율 금리 유가')
  })

  it('works when mounted twice at once, as development mode does', async () => {
    const item = await memo('환율 금리')
    await api.saveItemSearchCards(item.id, ['환율'].map((keyword) => ({ keyword, title: keyword, summary: '', query: keyword, sources: [] })))
    const panel = renderPanel({ ...item, search_card_count: 1 }, item.content, true)
    await eventually('the saved card, once', () => expect(shownKeywords()).toEqual(['환율']))
    extracting(['금리'])
    summarising()
    panel.press('shift-enter')
    await eventually('the new card beside the saved one', () => expect(shownKeywords()).toEqual(['금리', '환율']))
  })

  it('opens the detail of a card in a dialog that Escape closes', async () => {
    const item = await memo('환율')
    await api.saveItemSearchCards(item.id, [{ keyword: '환율', title: '환율', summary: '짧은 요약', query: '원달러 환율', sources: [] }])
    renderPanel({ ...item, search_card_count: 1 })
    await eventually('the saved card', () => screen.getByText('짧은 요약'))
    llm.script({ systemPrefix: '너는 웹 검색 결과와 페이지 본문' }, { content: '{"title":"환율 해설","summary":"자세한 설명","sources":[{"title":"출처","url":"https://a.example"}]}' })
    fireEvent.click(screen.getByText('상세히 검색'))
    screen.getByText('상세 검색 중...')
    await eventually('the detail', () => screen.getByText('자세한 설명'))
    expect(screen.getByRole('heading').textContent).toBe('환율 해설')
    expect(screen.getByText('출처').getAttribute('href')).toBe('https://a.example')
    expect(brave.searches[0].params.get('q')).toBe('원달러 환율')
    await act(async () => fireEvent.keyDown(window, { key: 'Escape' }))
    expect(document.querySelector('.meeting-detail-modal')).toBeNull()
  })
})
