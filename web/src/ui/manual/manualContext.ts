/// The manual excerpt the assistant answers from: at most two chapters within a character budget,
/// followed by the catalogue of every chapter.
import { ACTIVE_HELP_ENTRY, ACTIVE_MANUAL_CHAPTERS, type ManualChapter } from './manualChapters'
import { chapterBody, chapterCatalog } from './manualSections'

/// Characters of chapter text in one excerpt.
export const MANUAL_BUDGET = 10_000
// A chapter is not worth starting with less room than this.
const MIN_CHAPTER_ROOM = 500
const MAX_CHAPTERS = 2
const CUT_MARK = '\n…(이하 생략)'

/// The excerpt for the first two known chapters among `chapterNos`, each given by `sectionNames`
/// where it is long; a chapter past the budget is cut with a mark.
export function buildManualContext(
  chapterNos: readonly number[],
  chapters: readonly ManualChapter[] = ACTIVE_MANUAL_CHAPTERS,
  budget = MANUAL_BUDGET,
  helpEntry = ACTIVE_HELP_ENTRY,
  sectionNames: readonly string[] = [],
): string {
  const chosen = [...new Set(chapterNos)]
    .map((no) => chapters.find((chapter) => chapter.no === no))
    .filter((chapter): chapter is ManualChapter => chapter !== undefined)
    .slice(0, MAX_CHAPTERS)
  const parts = [
    `[앱 도움말 발췌]\n아래는 이 메모 앱의 공식 도움말 중 질문과 관련된 장이다. 앱의 기능·사용법 질문에는 이 내용만 근거로 답하라. 발췌에 없는 기능·동작·단축키를 지어내지 말고, 발췌로 부족하면 ${helpEntry}에서 해당 장을 보라고 안내하라.`,
  ]
  let used = 0
  for (const chapter of chosen) {
    const room = budget - used
    if (room < MIN_CHAPTER_ROOM) break
    let body = chapterBody(chapter, sectionNames)
    if (body.length > room) body = body.slice(0, room) + CUT_MARK
    parts.push(`--- ${chapter.no}장 ${chapter.title} ---\n${body}`)
    used += body.length
  }
  parts.push(`도움말 전체 장 목록:\n${chapterCatalog(chapters)}`)
  return parts.join('\n\n')
}
