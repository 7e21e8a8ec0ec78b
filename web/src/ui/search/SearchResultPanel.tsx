import { CalendarDays, CheckSquare, FileText, Folder, LoaderCircle } from 'lucide-react'
import type { ReactNode } from 'react'
import type { SearchItem } from '../../data/search/itemSearch'
import { highlightText } from './highlightText'
import { buildSearchSections, highlightTerms, type SearchAnswers } from './searchSections'

export interface SearchPanelActions {
  openItem(item: SearchItem): void
  openFolder(folderId: number): void
}

function Heading({ title, running }: { title: string; running?: boolean }) {
  return (
    <div className="task-search-section">
      {title}
      {running && <LoaderCircle size={11} className="spin" aria-label="검색 중" />}
    </div>
  )
}

function Chips({ words }: { words: string[] }) {
  if (words.length === 0) return null
  return (
    <div className="task-search-keywords">
      {words.map((word) => (
        <span key={word} className="task-search-chip">
          {word}
        </span>
      ))}
    </div>
  )
}

function ResultRow(props: { item: SearchItem; terms: string[]; withScore?: boolean; note?: ReactNode; onOpen(item: SearchItem): void }) {
  const { item, terms } = props
  return (
    <>
      <button type="button" className="task-search-row" onClick={() => props.onOpen(item)}>
        <span className={`task-search-kind ${item.kind}`}>{item.kind === 'todo' ? <CheckSquare size={14} /> : <FileText size={14} />}</span>
        <span className="task-search-text">
          <div className="task-search-title">{item.title ? highlightText(item.title, terms) : '(제목 없음)'}</div>
          {item.snippet && <div className="task-search-snippet">{highlightText(item.snippet, terms)}</div>}
        </span>
        <span className="task-search-folder">{highlightText(item.project_name, terms)}</span>
        {props.withScore && item.score !== null && <span className="task-search-score">{Math.round(item.score * 100)}%</span>}
      </button>
      {props.note}
    </>
  )
}

/// The drop-down of the header search and the list of the overlay, section by section.
export function SearchResultPanel({ answers, actions }: { answers: SearchAnswers; actions: SearchPanelActions }) {
  const sections = buildSearchSections(answers)
  const terms = highlightTerms(answers)
  const rows = (items: SearchItem[], withScore = false) =>
    items.map((item) => <ResultRow key={item.id} item={item} terms={terms} withScore={withScore} onOpen={actions.openItem} />)
  return (
    <div className="task-search-panel" role="listbox" aria-label="검색 결과">
      {sections.dateLine && (
        <div className="task-search-range">
          <CalendarDays size={12} /> {sections.dateLine}
        </div>
      )}
      {sections.folders.length > 0 && (
        <>
          <Heading title="폴더" />
          {sections.folders.map((folder) => (
            <button key={folder.id} type="button" className="task-search-row" onClick={() => actions.openFolder(folder.id)}>
              <span className="task-search-kind folder">
                <Folder size={14} />
              </span>
              <span className="task-search-text">
                <div className="task-search-title">{highlightText(folder.name, terms)}</div>
              </span>
            </button>
          ))}
        </>
      )}
      {sections.keywords.shown && (
        <>
          <Heading title="키워드" running={sections.keywords.running} />
          <Chips words={sections.keywords.chips} />
          {rows(sections.keywords.rows)}
        </>
      )}
      {sections.noMatch && <div className="task-search-empty">{sections.noMatch}</div>}
      {sections.noAiKeywords && <div className="task-search-empty">추출된 키워드 없음</div>}
      {sections.similar.shown && (
        <>
          <Heading title="유사 결과" running={sections.similar.running} />
          {sections.similar.error && <div className="task-search-empty">{sections.similar.error}</div>}
          {rows(sections.similar.rows, true)}
          {sections.similar.empty && <div className="task-search-empty">유사한 항목 없음</div>}
        </>
      )}
      {sections.extra.shown && (
        <>
          <Heading title="추가 검색" running={sections.extra.running} />
          <Chips words={sections.extra.chips} />
          {rows(sections.extra.rows)}
        </>
      )}
      {sections.linked.length > 0 && (
        <>
          <Heading title="연결된 카드" />
          {sections.linked.map((item) => (
            <ResultRow
              key={item.id}
              item={item}
              terms={terms}
              onOpen={actions.openItem}
              note={<div className="task-search-related-note">↳ {item.related_to_title || '(제목 없음)'}의 {item.relation} 카드</div>}
            />
          ))}
        </>
      )}
    </div>
  )
}
