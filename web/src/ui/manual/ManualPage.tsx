import { BookOpen, Search } from 'lucide-react'
import { useEffect, useMemo, useRef, useState } from 'react'
import { Markdown } from '../markdown/Markdown'
import { MANUAL_CHAPTERS } from './manualChapters'
import { searchManualSections, type ManualHit } from './manualSearch'

export interface ManualPageProps {
  onClose(): void
}

const SNIPPET_LENGTH = 90

// The heading a section name stands for: its last segment, without a repeat number.
function headingOf(sectionName: string): string {
  return sectionName.split(' > ').at(-1)!.replace(/ \(\d+\)$/, '')
}

// The first lines of a section's text after its heading, as one line.
function snippetOf(hit: ManualHit): string {
  const lines = hit.text.split('\n').filter((line) => line.trim() && !/^#{1,6} /.test(line))
  const flat = lines.join(' ').replace(/[*`|]/g, '').replace(/\s+/g, ' ').trim()
  return flat.length > SNIPPET_LENGTH ? `${flat.slice(0, SNIPPET_LENGTH)}…` : flat
}

/// The help page: the desktop chapters in a menu, the chosen one rendered beside it, and a search
/// over all sections whose hits open their chapter at the section. Escape closes the page.
export function ManualPage({ onClose }: ManualPageProps) {
  const [chapterNo, setChapterNo] = useState(MANUAL_CHAPTERS[0].no)
  const [query, setQuery] = useState('')
  // The section to bring into view once its chapter is shown.
  const [target, setTarget] = useState<{ sectionName: string } | null>(null)
  const content = useRef<HTMLDivElement>(null)
  const latestClose = useRef(onClose)
  latestClose.current = onClose
  const chapter = MANUAL_CHAPTERS.find((entry) => entry.no === chapterNo) ?? MANUAL_CHAPTERS[0]
  const hits = useMemo(() => (query.trim() ? searchManualSections(query, MANUAL_CHAPTERS) : null), [query])

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      // A dialog or overlay above the page took the key first.
      if (event.key !== 'Escape' || event.defaultPrevented || event.isComposing) return
      latestClose.current()
    }
    window.addEventListener('keydown', onKey)
    return () => window.removeEventListener('keydown', onKey)
  }, [])

  useEffect(() => {
    if (!target || hits) return
    const heading = headingOf(target.sectionName)
    const found = [...(content.current?.querySelectorAll('h2, h3, h4') ?? [])].find((element) => element.textContent?.trim() === heading)
    found?.scrollIntoView?.({ block: 'start' })
  }, [target, chapterNo, hits])

  const openChapter = (no: number) => {
    setQuery('')
    setTarget(null)
    setChapterNo(no)
  }
  const openHit = (hit: ManualHit) => {
    setQuery('')
    setChapterNo(hit.chapterNo)
    setTarget({ sectionName: hit.sectionName })
  }

  return (
    <div className="task-settings-page manual-page">
      <div className="task-settings-head">
        <BookOpen size={16} aria-hidden="true" />
        <h2>도움말</h2>
        <button type="button" className="task-modal-close" aria-label="닫기" onClick={onClose}>
          ✕
        </button>
      </div>
      <div className="task-settings-layout">
        <nav className="task-settings-menu" aria-label="도움말 목차">
          <label className="manual-search">
            <Search size={13} aria-hidden="true" />
            <input type="search" placeholder="도움말 검색" aria-label="도움말 검색" value={query} onChange={(event) => setQuery(event.target.value)} />
          </label>
          {MANUAL_CHAPTERS.map((entry) => (
            <button
              type="button"
              key={entry.no}
              className={!hits && entry.no === chapter.no ? 'task-settings-menu-item active' : 'task-settings-menu-item'}
              aria-current={!hits && entry.no === chapter.no ? 'page' : undefined}
              onClick={() => openChapter(entry.no)}
            >
              {entry.title}
            </button>
          ))}
        </nav>
        {hits ? (
          <div className="manual-content manual-results" aria-label="검색 결과">
            {hits.length === 0 && <div className="manual-no-results">검색 결과가 없습니다</div>}
            {hits.map((hit) => (
              <button type="button" key={`${hit.chapterNo}/${hit.sectionName}`} className="manual-result" onClick={() => openHit(hit)}>
                <span className="manual-result-title">
                  {hit.chapterNo}. {hit.chapterTitle}
                  {hit.sectionName && ` › ${hit.sectionName.replaceAll(' > ', ' › ')}`}
                </span>
                <span className="manual-result-snippet">{snippetOf(hit)}</span>
              </button>
            ))}
          </div>
        ) : (
          // Keyed by the chapter, so every chapter starts at the top.
          <div className="manual-content" key={chapter.no} ref={content}>
            <Markdown text={chapter.text} />
          </div>
        )}
      </div>
    </div>
  )
}
