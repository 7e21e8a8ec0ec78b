import { describe, expect, it } from 'vitest'
import { buildManualContext } from './manualContext'
import { chapterCatalog } from './manualSections'
import { makeChapter, sectionOfLength } from './manualTestChapters'

const chapter = (no: number, length: number) =>
  makeChapter({ no, title: `제${no}장`, summary: `요약${no}`, text: `# 제${no}장\n${sectionOfLength('절', length - `# 제${no}장\n`.length, String(no % 10))}` })
const chapters = [chapter(1, 800), chapter(3, 1200), chapter(6, 900)]
const chaptersIn = (context: string) => [...context.matchAll(/^--- (\d+)장 /gm)].map((match) => Number(match[1]))

describe('buildManualContext', () => {
  it('reads the first two known chapters of the list, once each', () => {
    const context = buildManualContext([3, 3, 99, 6, 1], chapters, 10_000, '도움말 페이지')
    expect(chaptersIn(context)).toEqual([3, 6])
    expect(context.startsWith('[앱 도움말 발췌]\n아래는 이 메모 앱의 공식 도움말')).toBe(true)
    expect(context).toContain('발췌로 부족하면 도움말 페이지에서 해당 장을 보라고 안내하라.')
    expect(context).toContain(`--- 3장 제3장 ---\n${chapters[1].text}\n\n--- 6장 제6장 ---\n${chapters[2].text}`)
    expect(context.endsWith(`\n\n도움말 전체 장 목록:\n${chapterCatalog(chapters)}`)).toBe(true)
  })

  it('cuts a chapter at the budget with a mark, and leaves out the next when under 500 characters remain', () => {
    const context = buildManualContext([3, 6], chapters, 1_800, '도움말')
    expect(chaptersIn(context)).toEqual([3, 6])
    expect(context).toContain(`--- 6장 제6장 ---\n${chapters[2].text.slice(0, 600)}\n…(이하 생략)\n\n도움말 전체 장 목록:`)

    const tight = buildManualContext([3, 6], chapters, 1_600, '도움말')
    expect(chaptersIn(tight)).toEqual([3])
    expect(tight).toContain('도움말 전체 장 목록:\n1. 제1장 — 요약1')
  })

  it('cuts the first chapter when it alone is over the budget', () => {
    const context = buildManualContext([1], chapters, 500, '도움말')
    expect(context).toContain(`--- 1장 제1장 ---\n${chapters[0].text.slice(0, 500)}\n…(이하 생략)`)
  })
})
