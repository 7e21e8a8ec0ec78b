import { describe, expect, it } from 'vitest'
import { chapterBody, chapterCatalog, matchSections, normSectionName, parseSections, splitAtHeading } from './manualSections'
import { makeChapter, sectionOfLength } from './manualTestChapters'

const names = (text: string) => parseSections(makeChapter({ text })).sections.map((section) => section.name)

describe('splitAtHeading', () => {
  it('keeps the heading line in its block, the text before the first heading as head', () => {
    expect(splitAtHeading('# 장\n소개\n## 하나\n본문1\n## 둘\n본문2\n', '## ')).toEqual({
      head: '# 장\n소개',
      blocks: [
        { title: '하나', text: '## 하나\n본문1' },
        { title: '둘', text: '## 둘\n본문2' },
      ],
    })
  })

  it('starts no block at a heading inside a code fence, indented fences included', () => {
    const text = '## 밖\n```md\n## 안\n```\n  ```\n## 또 안\n  ```\n## 다음'
    expect(splitAtHeading(text, '## ').blocks.map((block) => block.title)).toEqual(['밖', '다음'])
  })

  it('trims titles of CR LF text, and "### " lines do not split at "## "', () => {
    const { blocks } = splitAtHeading('## 제목 \r\n### 아래\r\n본문\r\n', '## ')
    expect(blocks).toEqual([{ title: '제목', text: '## 제목 \r\n### 아래\r\n본문' }])
  })
})

describe('parseSections', () => {
  it('numbers repeated headings from the second on', () => {
    expect(names('# 장\n## 팁\na\n## 팁\nb\n## 팁\nc\n## 끝')).toEqual(['팁', '팁 (2)', '팁 (3)', '끝'])
  })

  it('divides only a section over 3,000 characters at its "### " headings, named "A > B"', () => {
    const long = `${sectionOfLength('긴 절', 1000)}\n### 첫째\n${'나'.repeat(1500)}\n### 둘째\n${'다'.repeat(1500)}`
    const short = '## 짧은 절\n### 안쪽\n본문'
    const { preamble, sections } = parseSections(makeChapter({ text: `# 장\n머리말\n${long}\n${short}` }))
    expect(preamble).toBe('# 장\n머리말')
    expect(sections.map((section) => section.name)).toEqual(['긴 절', '긴 절 > 첫째', '긴 절 > 둘째', '짧은 절'])
    expect(sections[0].text.startsWith('## 긴 절')).toBe(true)
    expect(sections[0].text).not.toContain('### 첫째')
    expect(sections[1].text.startsWith('### 첫째')).toBe(true)
  })

  it('keeps a long section without "### " headings whole', () => {
    expect(names(`# 장\n${sectionOfLength('한 덩어리', 3500)}`)).toEqual(['한 덩어리'])
  })
})

describe('matchSections', () => {
  const sections = ['일일업무보고', '일일업무보고 > 작성', '일일업무보고 > Git', '회의실 조회/예약', 'Git 사용'].map((name) => ({ name, text: name }))
  it.each([
    [['Git'], ['일일업무보고 > Git']],
    [['일일업무보고'], ['일일업무보고', '일일업무보고 > 작성', '일일업무보고 > Git']],
    [['  일일업무보고>git '], ['일일업무보고 > Git']],
    [['회의실   조회/예약'], ['회의실 조회/예약']],
    [['작성', 'Git 사용'], ['일일업무보고 > 작성', 'Git 사용']],
    [['작성 > Git'], []],
    [['없는 절'], []],
  ])('%j selects %j', (requested, expected) => {
    expect(matchSections(sections, requested).map((section) => section.name)).toEqual(expected)
  })

  it('compares names in NFC', () => {
    expect(normSectionName('작성'.normalize('NFD'))).toBe('작성')
  })
})

describe('chapterBody and chapterCatalog', () => {
  const long = makeChapter({
    no: 3,
    title: '긴 장',
    summary: '긴 요약',
    text: `# 긴 장\n머리말\n${sectionOfLength('하나', 1500)}\n${sectionOfLength('둘', 1500)}\n${sectionOfLength('셋', 1500)}`,
  })
  const short = makeChapter({ no: 4, title: '짧은 장', summary: '짧은 요약', text: '# 짧은 장\n## 하나\n본문' })

  it('gives the preamble and the selected sections, and names those left out', () => {
    const body = chapterBody(long, ['셋', '하나'])
    expect(body.startsWith('# 긴 장\n머리말\n\n## 하나')).toBe(true)
    expect(body.indexOf('## 하나')).toBeLessThan(body.indexOf('## 셋'))
    expect(body).not.toContain('## 둘')
    expect(body.endsWith('\n\n(이 장에서 생략된 섹션: 둘 — 더 필요하면 sections에 제목을 넣어 read_manual을 다시 호출하라)')).toBe(true)
  })

  it('gives a short chapter, a request without names and one selecting nothing whole', () => {
    expect(chapterBody(short, ['하나'])).toBe(short.text)
    expect(chapterBody(long, [])).toBe(long.text)
    expect(chapterBody(long, ['없는 절'])).toBe(long.text)
  })

  it('lists the sections of long chapters only', () => {
    expect(chapterCatalog([long, short])).toBe('3. 긴 장 — 긴 요약\n   섹션: 하나 | 둘 | 셋\n4. 짧은 장 — 짧은 요약')
  })
})
