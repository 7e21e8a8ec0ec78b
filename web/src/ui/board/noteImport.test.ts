import { describe, expect, it } from 'vitest'
import { isImportableTextFile, parseImportedNote } from './noteImport'
import { importDroppedFiles } from './useNoteDrop'

describe('parseImportedNote', () => {
  it.each([
    ['a front-matter title wins and the heading stays', 'plan.md', '---\ntitle: "  회의록 "\ntags: [a]\n---\n# 제목줄\n본문\n', '회의록', '# 제목줄\n본문'],
    ['a markdown heading becomes the title and leaves', 'plan.md', '\n\n#   주간 계획  \n\n할 일\n', '주간 계획', '할 일'],
    ['a text file keeps its heading and takes the file name', '메모.txt', '# 주간 계획\n할 일', '메모', '# 주간 계획\n할 일'],
    ['a byte-order mark and CRLF go', 'Notes.MARKDOWN', '\uFEFF---\r\ntitle: 노트\r\n---\r\n첫 줄\r\n둘째 줄\r\n', '노트', '첫 줄\n둘째 줄'],
    ['broken front matter is cut off and ignored', 'x.md', '---\ntitle: [unclosed\n---\n본문', 'x', '본문'],
    ['a non-string title falls back to the heading', 'x.md', '---\ntitle: 42\n---\n# 머리\n본문', '머리', '본문'],
    ['a level-two heading is no title', 'x.md', '## 둘째\n본문', 'x', '## 둘째\n본문'],
    ['a bare extension gives "untitled"', '.md', '내용', 'untitled', '내용'],
  ])('%s', (_case, name, text, title, content) => expect(parseImportedNote(name, text)).toEqual({ title, content }))

  it('cuts the title to 200 code points', () => {
    const { title } = parseImportedNote(`${'😀'.repeat(250)}.txt`, '')
    expect([...title]).toHaveLength(200)
    expect(title).toBe('😀'.repeat(200))
  })

  it.each([
    ['a.md', true],
    ['a.TXT', true],
    ['a.Markdown', true],
    ['a.mdx', false],
    ['a.png', false],
  ])('%s is importable: %s', (name, taken) => expect(isImportableTextFile(name)).toBe(taken))
})

describe('importing a drop', () => {
  const file = (name: string, text: string) => new File([text], name)

  it('takes twenty fitting files, skips the large one, and names the counts in order', async () => {
    const files = [
      ...Array.from({ length: 25 }, (_, i) => file(`note-${i}.md`, `# 노트 ${i}\n내용`)),
      file('big.md', 'x'.repeat(2_000_000)),
      file('photo.png', 'not text'),
    ]
    const created: { title: string; at: { x: number; y: number } }[] = []
    const notice = await importDroppedFiles(files, { x: 100, y: 50 }, async (title, _content, at) => {
      created.push({ title, at })
      return { id: created.length } as never
    })
    expect(notice).toBe('노트 20개를 추가했습니다 · 1개 건너뜀 (1MB 초과) · 5개 건너뜀 (한 번에 20개까지)')
    expect(created.map((entry) => entry.title)).toEqual(Array.from({ length: 20 }, (_, i) => `노트 ${i}`))
    expect(created[2].at).toEqual({ x: 156, y: 106 })
  })

  it('counts failed creations and answers nothing for a drop without text files', async () => {
    let calls = 0
    const notice = await importDroppedFiles([file('a.txt', 'a'), file('b.txt', 'b')], { x: 2990, y: 1990 }, async (_t, _c, at) => {
      calls += 1
      expect(at).toEqual({ x: 2740, y: 1910 })
      if (calls === 2) throw new Error('disk full')
      return null
    })
    expect(notice).toBe('2개 추가 실패')
    expect(await importDroppedFiles([file('a.png', '')], { x: 0, y: 0 }, async () => null)).toBeNull()
  })
})
