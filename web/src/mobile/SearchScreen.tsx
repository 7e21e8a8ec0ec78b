/// The search tab: keyword hits while typing; the keyboard's search key adds the AI keyword search
/// and the search by meaning. Each card is listed once, in the first section that has it.
import { CalendarDays, CheckSquare, ChevronRight, FileText, Folder, LoaderCircle, Search, X } from 'lucide-react'
import { useRef, type CSSProperties, type FormEvent, type ReactNode } from 'react'
import type { SearchItem } from '../data/search/itemSearch'
import { highlightText } from '../ui/search/highlightText'
import { buildSearchSections, highlightTerms } from '../ui/search/searchSections'
import { useUnifiedSearch } from '../ui/search/useUnifiedSearch'
import { MobileHeader } from './MobileHeader'

export interface SearchScreenProps {
  folderColors: ReadonlyMap<number, string>
  onOpenItem(item: { id: number; project_id: number }): void
  onOpenFolder(folderId: number): void
  onError(error: unknown): void
}

const accentStyle = (color: string | undefined): CSSProperties | undefined =>
  color ? ({ '--board-accent': color } as CSSProperties) : undefined

function SectionHead({ title, running }: { title: string; running?: boolean }) {
  return (
    <div className="mobile-search-section">
      {title}
      {running && <LoaderCircle size={12} className="mobile-spin" aria-label="검색 중" />}
    </div>
  )
}

interface ItemRowProps {
  item: SearchItem
  terms: string[]
  color: string | undefined
  extra?: ReactNode
  onOpen(): void
}

function ItemRow({ item, terms, color, extra, onOpen }: ItemRowProps) {
  return (
    <li>
      <button type="button" className={`mobile-row mobile-item-row ${item.kind}`} style={accentStyle(color)} onClick={onOpen}>
        {item.kind === 'todo' ? <CheckSquare size={18} /> : <FileText size={18} className="mobile-memo-icon" />}
        <span className="mobile-row-main">
          <span className="mobile-row-title">{item.title ? highlightText(item.title, terms) : '(제목 없음)'}</span>
          {item.snippet && <span className="mobile-row-sub">{highlightText(item.snippet, terms)}</span>}
          <span className="mobile-row-sub" style={color ? { color } : undefined}>
            {highlightText(item.project_name, terms)}
          </span>
          {extra && <span className="mobile-row-sub">{extra}</span>}
        </span>
        <ChevronRight size={16} />
      </button>
    </li>
  )
}

export function SearchScreen({ folderColors, onOpenItem, onOpenFolder, onError }: SearchScreenProps) {
  const search = useUnifiedSearch(onError)
  const input = useRef<HTMLInputElement>(null)
  const results = useRef<HTMLDivElement>(null)
  const sections = buildSearchSections(search.answers)
  const terms = highlightTerms(search.answers)
  const aiSearched = search.aiLoading || search.aiResults !== null

  const submit = (event: FormEvent) => {
    event.preventDefault()
    if (!search.query.trim()) return
    search.onEnter()
    // Leaving the field closes the phone's keyboard.
    input.current?.blur()
    results.current?.scrollTo?.({ top: 0 })
  }

  const itemRows = (items: SearchItem[], extra?: (item: SearchItem) => ReactNode) => (
    <ul className="mobile-list">
      {items.map((item) => (
        <ItemRow
          key={item.id}
          item={item}
          terms={terms}
          color={folderColors.get(item.project_id)}
          extra={extra?.(item)}
          onOpen={() => onOpenItem({ id: item.id, project_id: item.project_id })}
        />
      ))}
    </ul>
  )

  return (
    <div className="mobile-screen">
      <MobileHeader title="검색" />
      <form className="mobile-search" role="search" onSubmit={submit}>
        <Search size={16} />
        <input
          ref={input}
          type="text"
          enterKeyHint="search"
          value={search.query}
          placeholder="메모 검색"
          aria-label="메모 검색"
          onChange={(event) => search.onQueryChange(event.target.value)}
        />
        {search.query && (
          <button type="button" aria-label="지우기" title="지우기" onClick={search.clear}>
            <X size={16} />
          </button>
        )}
      </form>
      <div ref={results} className="mobile-search-results">
        {!search.query.trim() && <p className="mobile-empty">검색어를 입력하세요</p>}
        {sections.dateLine && (
          <div className="mobile-search-daterange">
            <CalendarDays size={12} /> {sections.dateLine}
          </div>
        )}
        {sections.folders.length > 0 && (
          <>
            <SectionHead title="폴더" />
            <ul className="mobile-list">
              {sections.folders.map((folder) => (
                <li key={folder.id}>
                  <button
                    type="button"
                    className="mobile-row mobile-folder-row"
                    style={accentStyle(folderColors.get(folder.id))}
                    onClick={() => onOpenFolder(folder.id)}
                  >
                    <Folder size={18} />
                    <span className="mobile-row-main">
                      <span className="mobile-row-title">{highlightText(folder.name, terms)}</span>
                    </span>
                    <ChevronRight size={16} />
                  </button>
                </li>
              ))}
            </ul>
          </>
        )}
        {(search.kwResults || aiSearched) && (
          <>
            <SectionHead title="키워드" running={search.aiLoading} />
            {sections.keywords.chips.length > 0 && (
              <div className="mobile-search-chips">
                {sections.keywords.chips.map((word) => (
                  <span key={word} className="mobile-search-chip">
                    {word}
                  </span>
                ))}
              </div>
            )}
            {sections.keywords.rows.length > 0 ? (
              itemRows(sections.keywords.rows)
            ) : (
              <p className="mobile-empty">{aiSearched ? '키워드 결과가 없습니다' : '검색 결과가 없습니다 — 키보드의 검색 버튼으로 AI 검색'}</p>
            )}
          </>
        )}
        {sections.similar.shown && (
          <>
            <SectionHead title="유사 항목" running={sections.similar.running} />
            {sections.similar.error && <p className="mobile-empty">{sections.similar.error}</p>}
            {itemRows(sections.similar.rows)}
            {sections.similar.empty && <p className="mobile-empty">유사한 항목이 없습니다</p>}
          </>
        )}
        {sections.linked.length > 0 && (
          <>
            <SectionHead title="연결된 카드" />
            {itemRows(sections.linked, (item) => `↳ ${item.related_to_title || '(제목 없음)'}의 ${item.relation} 카드`)}
          </>
        )}
      </div>
    </div>
  )
}
