import { describe, expect, it } from 'vitest'
import {
  allChecked,
  checklistHead,
  formatChecklistCompletedLabel,
  itemDisplayLabel,
  moveChecklistItem,
  parseChecklist,
  serializeChecklist,
  toggleChecklistItem,
  type ChecklistEntry,
} from './checklist'

describe('parseChecklist', () => {
  it.each<[string, string, ChecklistEntry[]]>([
    [
      'checked line with dates',
      '- [x] Buy milk <!--due:2025-02-01--> <!--done:2025-01-31T10:00:00-->',
      [{ checked: true, text: 'Buy milk', due: '2025-02-01', completedAt: '2025-01-31T10:00:00' }],
    ],
    ['open line drops a done comment', '- [ ] Call <!--done:2025-01-31T10:00:00-->', [{ checked: false, text: 'Call' }]],
    ['bare bracket mark is a task', '[X] Plain', [{ checked: true, text: 'Plain' }]],
    ['empty brackets are not a task', '- [] odd', [{ checked: false, text: '[] odd' }]],
    ['asterisk bullet', '* just text', [{ checked: false, text: 'just text' }]],
    ['continuation lines join', '- [ ] A\n  B\n\n  C', [{ checked: false, text: 'A\nB\nC' }]],
    ['indented line first starts an entry', '  lonely', [{ checked: false, text: 'lonely' }]],
    ['nested task stays flat', '- [ ] A\n  - [x] B', [{ checked: false, text: 'A' }, { checked: true, text: 'B' }]],
    ['later duplicate comment wins', '- [ ] T <!--due:2025-01-01--> <!--due:2025-03-03-->', [{ checked: false, text: 'T', due: '2025-03-03' }]],
    ['blank comment value ignored', '- [ ] T <!--due: -->', [{ checked: false, text: 'T' }]],
    [
      'CRLF line endings',
      '- [x] done <!--done:2025-01-31T10:00:00-->\r\n- [ ] open\r\n  more\r\n\r\n',
      [{ checked: true, text: 'done', completedAt: '2025-01-31T10:00:00' }, { checked: false, text: 'open\nmore' }],
    ],
  ])('%s', (_name, text, entries) => {
    expect(parseChecklist(text)).toEqual(entries)
  })
})

describe('serializeChecklist', () => {
  it('writes comments in the order due, created, done and round-trips', () => {
    const line = '- [x] Buy milk <!--due:2025-02-01--> <!--created:2025-01-01T08:00:00--> <!--done:2025-01-31T10:00:00-->'
    expect(serializeChecklist(parseChecklist(line))).toBe(line)
  })

  it('indents continuation lines and keeps the space of an empty text', () => {
    expect(serializeChecklist([{ checked: false, text: 'A\nB' }, { checked: false, text: '' }])).toBe('- [ ] A\n  B\n- [ ] ')
  })

  it('reads back a continuation that looks like a task as a new entry', () => {
    const text = serializeChecklist([{ checked: false, text: 'A\n[x] B' }])
    expect(parseChecklist(text)).toEqual([{ checked: false, text: 'A' }, { checked: true, text: 'B' }])
  })
})

describe('checklist edits', () => {
  const entries: ChecklistEntry[] = [
    { checked: false, text: 'a' },
    { checked: false, text: 'b' },
    { checked: true, text: 'c', completedAt: '2025-01-01T00:00:00' },
  ]

  it('toggles with a local stamp to the second, and back', () => {
    const checked = toggleChecklistItem(entries, 0, new Date(2025, 0, 31, 9, 5, 7, 900))
    expect(checked[0]).toEqual({ checked: true, text: 'a', completedAt: '2025-01-31T09:05:07' })
    expect(checked[1]).toBe(entries[1])
    expect(toggleChecklistItem(entries, 2)[2]).toEqual({ checked: false, text: 'c' })
    expect(toggleChecklistItem(entries, 5)).toBe(entries)
  })

  it.each([
    [0, 2, 'b c a'],
    [2, 0, 'c a b'],
    [1, 1, 'a b c'],
    [0, 3, 'a b c'],
    [-1, 0, 'a b c'],
  ])('moves %i to %i', (from, to, order) => {
    expect(moveChecklistItem(entries, from, to).map((entry) => entry.text).join(' ')).toBe(order)
  })

  it('a tick on a CRLF checklist writes every entry back intact', () => {
    const ticked = toggleChecklistItem(parseChecklist('- [x] done\r\n- [ ] open'), 1, new Date(2025, 0, 31, 9, 5, 7))
    expect(serializeChecklist(ticked)).toBe('- [x] done\n- [x] open <!--done:2025-01-31T09:05:07-->')
  })

  it('allChecked needs at least one entry', () => {
    expect(allChecked([])).toBe(false)
    expect(allChecked([entries[2]])).toBe(true)
  })
})

describe('labels', () => {
  const now = new Date(2025, 0, 31, 18, 0, 0)
  it.each([
    ['2025-01-31T14:05:00', '14:05'],
    ['2024-12-31T09:00:00', '12-31 09:00'],
    ['2024-12-31', '2024-12-31'],
  ])('completed label of %s', (stamp, label) => {
    expect(formatChecklistCompletedLabel(stamp, now)).toBe(label)
  })

  it.each([
    [{ title: ' Plan ', kind: 'memo', content: '' }, 'Plan'],
    [{ title: '', kind: 'todo', content: '- [ ] T\n- [ ] U' }, 'T'],
    [{ title: '', kind: 'todo', content: '\n- [ ] Call <!--due:2025-02-01-->\n  back\n- [x] U' }, 'Call'],
    [{ title: '  ', kind: 'memo', content: 'body' }, '(제목 없음)'],
  ])('display label', (card, label) => {
    expect(itemDisplayLabel(card)).toBe(label)
  })
})

describe('the head of a long checklist', () => {
  const content = ['- [x] a', '  more of a', '- [ ] b', 'plain c', '- [X] d', '  more of d', '- [ ] e'].join('\n')

  it.each([
    [1, ['a\nmore of a']],
    [3, ['a\nmore of a', 'b', 'plain c']],
    [9, ['a\nmore of a', 'b', 'plain c', 'd\nmore of d', 'e']],
  ])('builds the first %i entries and counts them all', (limit, texts) => {
    const head = checklistHead(content, limit)
    expect(head.entries.map((entry) => entry.text)).toEqual(texts)
    expect({ total: head.total, done: head.done }).toEqual({ total: 5, done: 2 })
    expect(head.entries).toEqual(parseChecklist(content).slice(0, limit))
  })
})
