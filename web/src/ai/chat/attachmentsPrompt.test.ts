import { describe, expect, it } from 'vitest'
import type { AttachmentSource } from './attachmentSources'
import { ATTACH_HEADER, buildAttachmentsPrompt, folderDigest, TRUNCATED_MARK } from './attachmentsPrompt'

const card = (id: number, chars: number, extra: Partial<AttachmentSource> = {}): AttachmentSource =>
  ({ type: 'item', id, title: `카드 ${id}`, kind: 'memo', completed: false, folderPath: '업무/배포', content: '가'.repeat(chars), ...extra }) as AttachmentSource
const folderItems = (count: number, chars: number) =>
  Array.from({ length: count }, (_, index) => ({ id: 100 + index, kind: 'memo' as const, title: `메모 ${index}`, content: '나'.repeat(chars), completed: false, project_path: '프로젝트' }))
const folder = (title: string, count: number, chars: number, totalCount = count): AttachmentSource => ({ type: 'folder', title, items: folderItems(count, chars), totalCount })

const blocksOf = (prompt: string) => prompt.slice(ATTACH_HEADER.length + 2).split(/\n\n(?=### )/)

describe('buildAttachmentsPrompt', () => {
  it('shares the budget: two full folders, then a whole card, the rest, and a heading alone', () => {
    const blocks = blocksOf(buildAttachmentsPrompt([folder('A', 60, 300), folder('B', 60, 300), card(1, 7000), card(2, 7000), card(3, 7000)]))
    const [a, b, first, second, third] = blocks
    expect(a.length + b.length).toBeGreaterThan(15_800)
    expect(a.length + b.length).toBeLessThanOrEqual(16_200)
    expect(first.endsWith(`${'가'.repeat(6000)}${TRUNCATED_MARK}`)).toBe(true)
    expect(second.startsWith('### [메모] 카드 2 (id: 2, 폴더: 업무/배포)\n')).toBe(true)
    expect(a.length + b.length + first.length + second.length).toBeLessThanOrEqual(24_000 + second.split('\n')[0].length + TRUNCATED_MARK.length + 1)
    expect(third).toBe('### [메모] 카드 3 — (분량 제한으로 내용 생략)')
  })

  it.each([
    ['a deleted card, never charged', { type: 'item', title: '옛 메모', missing: true } as AttachmentSource,
      '### [삭제된 항목] 옛 메모 — 이 항목은 삭제되어 내용을 읽을 수 없다. 삭제된 사실만 알 수 있으며 내용을 추측하지 마라.'],
    ['an empty card', card(7, 0, { kind: 'todo', completed: true, folderPath: '' }), '### [할일(완료)] 카드 7 (id: 7)\n(내용 없음)'],
    ['an empty folder', folder('빈 폴더', 0, 0), '### [폴더] 빈 폴더 — 하위 폴더 포함 0개\n(비어 있음)'],
  ])('writes %s', (_name, source, block) => expect(blocksOf(buildAttachmentsPrompt([source]))).toEqual([block]))

  it('names the total of a large folder and the sixty newest it lists', () => {
    const [block] = blocksOf(buildAttachmentsPrompt([folder('큰 폴더', 120, 10, 150)]))
    const lines = block.split('\n')
    expect(lines[0]).toBe('### [폴더] 큰 폴더 — 하위 폴더 포함 150개 중 최근 수정된 60개 수록')
    expect(lines).toHaveLength(61)
    expect(lines[1]).toBe(`- [메모] 메모 0 (id: 100, 프로젝트): ${'나'.repeat(10)}`)
  })

  it('is empty without sources', () => expect(buildAttachmentsPrompt([])).toBe(''))
})

describe('folderDigest', () => {
  it('stops with the cut line before a line would pass the limit', () => {
    const digest = folderDigest(folderItems(10, 300), 1000)
    const lines = digest.split('\n')
    expect(lines.at(-1)).toBe('…(분량 제한으로 이하 생략)')
    expect(lines.slice(0, -1).reduce((sum, line) => sum + line.length + 1, 0)).toBeLessThanOrEqual(1000)
    expect(lines[0]).toContain(`: ${'나'.repeat(300)}`)
  })
})
