/// The state of one memo's live-search panel: its saved cards read once, searches one at a time,
/// every card saved as soon as it arrives (so quitting or a crash keeps the paid searches), removal,
/// the full re-search and the detail dialog.
import { useEffect, useReducer, useRef, useState } from 'react'
import { expandImageDescriptions, getCachedDescriptionsText } from '../../ai/imageDescription/attachmentDescriptions'
import { api, type MeetingCard, type MeetingDetail, type MeetingProgress } from '../../data/api'
import { errorText } from '../../data/errorText'
import { cardListReducer, withoutShownKeyword, withShownKeywords, type CardList, type PanelCard } from './searchCardList'

/// How often the manual trigger and the full re-search look whether the panel is ready.
export const READY_POLL_MS = 200

export interface DetailState {
  card: PanelCard
  result: MeetingDetail | null
  loading: boolean
}

export interface LiveSearchDeps {
  itemId: number
  searchCardCount: number
  /// The memo's text as last typed.
  liveText(): string
  onCardsSaved(): void
}

interface Session {
  cards: CardList
  shown: string[]
  nextId: number
  running: boolean
  loaded: boolean
  closed: boolean
  /// Panel id → stored row id, set as soon as a save answers.
  savedIds: Map<number, number>
  /// Saves run one after another, so the newest rows of each answer are the cards it saved.
  saves: Promise<unknown>
}

const toInput = (card: Pick<PanelCard, 'keyword' | 'title' | 'summary' | 'query' | 'sources'>) => ({
  keyword: card.keyword,
  title: card.title,
  summary: card.summary,
  query: card.query,
  sources: card.sources,
})

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms))

export function useLiveSearch({ itemId, searchCardCount, liveText, onCardsSaved }: LiveSearchDeps) {
  const [cards, dispatch] = useReducer(cardListReducer, [])
  const [running, setRunning] = useState(false)
  const [excerpt, setExcerpt] = useState<string | null>(null)
  const [status, setStatus] = useState<string | null>(null)
  const [notice, setNotice] = useState<string | null>(null)
  const [errors, setErrors] = useState<string[]>([])
  const [detail, setDetail] = useState<DetailState | null>(null)

  const deps = useRef({ liveText, onCardsSaved })
  deps.current = { liveText, onCardsSaved }
  const session = useRef<Session>({
    cards,
    shown: [],
    nextId: 1,
    running: false,
    loaded: false,
    closed: false,
    savedIds: new Map(),
    saves: Promise.resolve(),
  })
  session.current.cards = cards

  const savedIdOf = (card: PanelCard) => card.savedId ?? session.current.savedIds.get(card.id) ?? null

  const saveCards = (toSave: { id: number; card: MeetingCard | PanelCard }[]): Promise<boolean> => {
    const current = session.current
    const run = current.saves.then(async () => {
      try {
        const rows = (await api.saveItemSearchCards(itemId, toSave.map(({ card }) => toInput(card)))).cards.slice(-toSave.length)
        toSave.forEach(({ id }, index) => {
          current.savedIds.set(id, rows[index].id)
          dispatch({ type: 'saved', id, savedId: rows[index].id })
        })
        return true
      } catch (error) {
        console.warn('[live-search] 검색 카드 저장 실패:', error)
        return false
      }
    })
    current.saves = run
    return run
  }

  useEffect(() => {
    const current = session.current
    // A panel mounted again (as development mode does at once) opens again; only this mount's read may land.
    let active = true
    current.closed = false
    void (async () => {
      const text = deps.current.liveText()
      await expandImageDescriptions(text).catch(() => undefined)
      if (searchCardCount > 0) {
        try {
          const saved = (await api.getItemSearchCards(itemId)).cards
          if (active && !current.closed) {
            current.shown = withShownKeywords(current.shown, saved.map((card) => card.keyword))
            dispatch({ type: 'loaded', saved, firstId: current.nextId, text, imageText: getCachedDescriptionsText(text) })
            current.nextId += saved.length
          }
        } catch {
          // The panel starts empty; the memo still highlights its saved cards.
        }
      }
      if (active) current.loaded = true
    })()
    return () => {
      active = false
      current.closed = true
      // Cards whose save failed get one more try, oldest first, as the panel goes.
      void current.saves.then(async () => {
        const unsaved = current.cards.filter((card) => savedIdOf(card) === null).reverse()
        if (unsaved.length > 0) await saveCards(unsaved.map((card) => ({ id: card.id, card })))
        deps.current.onCardsSaved()
      })
    }
    // One panel per memo: it reads its saved cards once.
  }, [])

  const search = async (cursor: number | null, given?: string) => {
    const current = session.current
    if (current.running) return
    const text = given ?? deps.current.liveText()
    if (!text.trim()) return
    current.running = true
    setRunning(true)
    try {
      const result = await api.searchMeetingKeywords(
        { content: text, cursor, shown_keywords: current.shown },
        (card) => {
          current.shown = withShownKeywords(current.shown, [card.keyword])
          const now = deps.current.liveText()
          const id = current.nextId++
          dispatch({ type: 'arrived', id, card, text: now, imageText: getCachedDescriptionsText(now) })
          void saveCards([{ id, card }])
        },
        (event: MeetingProgress) => {
          if (event.stage === 'llm') {
            setExcerpt(event.excerpt)
            setStatus(null)
          } else {
            setExcerpt(null)
            setStatus(event.stage === 'search' ? `검색 중: ${event.keywords.join(', ')}` : event.note)
          }
        },
      )
      dispatch({ type: 'searchEnded', text: deps.current.liveText() })
      setNotice(result.error)
      setErrors(result.errors)
      current.shown = withShownKeywords(current.shown, result.searched_keywords)
    } catch (error) {
      setExcerpt(null)
      setStatus(null)
      setErrors([`분석 실패: ${errorText(error)}`])
    } finally {
      current.running = false
      setRunning(false)
    }
  }

  /// Resolves true once the panel has read its saved cards (and, when asked, no search runs);
  /// false when it closed first.
  const whenReady = async (idle: boolean): Promise<boolean> => {
    const current = session.current
    while (!current.closed && (!current.loaded || (idle && current.running))) await pause(READY_POLL_MS)
    return !current.closed
  }

  const remove = async (card: PanelCard) => {
    await session.current.saves
    const savedId = savedIdOf(card)
    if (savedId !== null) {
      try {
        await api.deleteItemSearchCard(itemId, savedId)
      } catch (error) {
        console.warn('[live-search] 검색 카드 삭제 실패:', error)
        return
      }
    }
    dispatch({ type: 'removed', id: card.id })
    session.current.shown = withoutShownKeyword(session.current.shown, card.keyword)
  }

  const researchAll = async () => {
    if (!(await whenReady(true))) return
    const current = session.current
    await current.saves
    const saved = current.cards.map(savedIdOf).filter((id): id is number => id !== null)
    for (const savedId of saved) await api.deleteItemSearchCard(itemId, savedId).catch(() => undefined)
    if (saved.length > 0) deps.current.onCardsSaved()
    if (current.closed) return
    dispatch({ type: 'cleared' })
    current.savedIds.clear()
    current.shown = []
    setNotice(null)
    setStatus(null)
    setErrors([])
    const text = await expandImageDescriptions(deps.current.liveText()).catch(() => deps.current.liveText())
    await search(null, text)
  }

  const openDetail = async (card: PanelCard) => {
    setDetail({ card, result: null, loading: true })
    let result: MeetingDetail
    try {
      result = await api.searchMeetingDetail({ keyword: card.keyword, query: card.query })
    } catch (error) {
      result = { title: card.keyword, summary: '', sources: [], error: errorText(error) }
    }
    setDetail((open) => (open?.card.id === card.id ? { card, result, loading: false } : open))
  }

  return {
    cards,
    running,
    excerpt,
    status,
    notice,
    errors,
    detail,
    search,
    whenReady,
    remove,
    researchAll,
    openDetail,
    closeDetail: () => setDetail(null),
    toggle: (card: PanelCard) => dispatch({ type: 'toggled', id: card.id }),
  }
}
