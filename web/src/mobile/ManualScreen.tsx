/// The help of the phone: the mobile chapters of the manual, one at a time under a row of tabs.
import { useState } from 'react'
import { MANUAL_CHAPTERS_MOBILE } from '../ui/manual/manualChapters'
import { Markdown } from '../ui/markdown/Markdown'
import { MobileHeader } from './MobileHeader'

export function ManualScreen({ onBack }: { onBack(): void }) {
  const [chapterNo, setChapterNo] = useState(MANUAL_CHAPTERS_MOBILE[0].no)
  const chapter = MANUAL_CHAPTERS_MOBILE.find((entry) => entry.no === chapterNo) ?? MANUAL_CHAPTERS_MOBILE[0]
  return (
    <div className="mobile-screen">
      <MobileHeader title="도움말" onBack={onBack} />
      <div className="task-settings-subtabs mobile-manual-tabs" role="tablist">
        {MANUAL_CHAPTERS_MOBILE.map((entry) => (
          <button
            type="button"
            key={entry.no}
            role="tab"
            aria-selected={entry.no === chapter.no}
            className={entry.no === chapter.no ? 'task-settings-subtab active' : 'task-settings-subtab'}
            onClick={() => setChapterNo(entry.no)}
          >
            {entry.title}
          </button>
        ))}
      </div>
      {/* Keyed by the chapter, so a new chapter starts scrolled to the top. */}
      <div key={chapter.no} className="mobile-manual-content">
        <Markdown text={chapter.text} />
      </div>
    </div>
  )
}
