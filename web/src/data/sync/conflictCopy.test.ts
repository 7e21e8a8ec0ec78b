import { describe, expect, it } from 'vitest'
import { parseItemFile, serializeItemFile, type ItemFrontmatter } from '../vaultFiles'
import { sha256Hex } from '../vaultNames'
import { conflictCopyFile, conflictCopyNotice, needsConflictCopy } from './conflictCopy'
import type { SyncStateRow } from './syncState'

const CARD_REL = 'notes/Work.00000000000000f1/Plan.00000000000000c1.md'

function cardText(body: string, front: Partial<ItemFrontmatter> = {}): string {
  return serializeItemFile({ id: '00000000000000c1', kind: 'memo', title: 'Plan', completed: false, hidden: false, favorite: false,
    layout: { x: 100, y: 40, w: 300 }, ...front }, body)
}

const AGREED = cardText('agreed')
const state = (hash: string | null, deleted = 0): SyncStateRow =>
  ({ rel_path: CARD_REL, file_id: 'f1', last_synced_hash: hash, remote_updated_ms: 1000, deleted })

describe('conflict copy decision', () => {
  it.each([
    ['a card changed since the agreement, replaced by another text', CARD_REL, state(sha256Hex(AGREED)), cardText('mine'), cardText('theirs'), true],
    ['a card still as agreed', CARD_REL, state(sha256Hex(AGREED)), AGREED, cardText('theirs'), false],
    ['a changed card replaced by the same text', CARD_REL, state(sha256Hex(AGREED)), cardText('same'), cardText('same'), false],
    ['a card never agreed', CARD_REL, undefined, cardText('mine'), cardText('theirs'), false],
    ['a card made again after an agreed deletion', CARD_REL, state(null, 1), cardText('mine'), cardText('theirs'), true],
    ['a folder file', 'notes/Work.00000000000000f1/_folder.md', state('x'), 'mine', 'theirs', false],
    ['a side file', '.lumoranote/cards/00000000000000c1.json', state('x'), '{"a":1}', '{"a":2}', false],
    ['an attachment sidecar', 'attachments/2026-03/00aa00aa00aa00aa.json', state('x'), '{"a":1}', '{"a":2}', false],
  ])('%s: %s', (_case, rel, agreed, losing, winning, expected) => {
    expect(needsConflictCopy(rel, agreed, losing, winning)).toBe(expected)
  })
})

describe('conflict copy file', () => {
  it('is a new card in the same folder with the title marked, the body and fields kept and the card moved aside', () => {
    const text = cardText('내 내용\n- [ ] 할 일', { kind: 'todo', favorite: true, deps: ['00000000000000d1'] })
    const copy = conflictCopyFile(CARD_REL, text, '00000000000000e9')!
    expect(copy.rel).toBe('notes/Work.00000000000000f1/Plan-(충돌-사본).00000000000000e9.md')
    const read = parseItemFile(copy.text)
    const original = parseItemFile(text)
    expect(read.body).toBe(original.body)
    expect(read.front).toEqual({ ...original.front, id: '00000000000000e9', title: 'Plan (충돌 사본)', layout: { x: 124, y: 64, w: 300 } })
  })

  it('keeps a card without a position without one', () => {
    const copy = conflictCopyFile(CARD_REL, cardText('x', { layout: undefined }), '00000000000000e9')!
    expect(parseItemFile(copy.text).front.layout).toBeUndefined()
  })

  it('makes no copy of a text that is no card file', () => {
    expect(conflictCopyFile(CARD_REL, 'no front matter')).toBeNull()
  })

  it.each([
    [['Plan (충돌 사본)'], '다른 기기와 동시에 수정되어, 덮어쓰인 내용을 "Plan (충돌 사본)" 카드로 남겼습니다'],
    [['A (충돌 사본)', 'B (충돌 사본)'], '다른 기기와 동시에 수정된 카드 2개의 덮어쓰인 내용을 "(충돌 사본)" 카드로 남겼습니다'],
  ])('tells of %j in one notice', (titles, notice) => {
    expect(conflictCopyNotice(titles)).toBe(notice)
  })
})
