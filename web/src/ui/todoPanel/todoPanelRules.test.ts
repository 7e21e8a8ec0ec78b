import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { draftFromDue, dueChipText, dueOfDraft, emptyDraft, isOverdue } from './todoDue'
import { parseTodoPanelFolder } from './todoPanelFolder'

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] })
  vi.setSystemTime(new Date(2025, 2, 31, 23, 50))
})
afterEach(() => vi.useRealTimers())

describe('stored folder', () => {
  it.each([
    [null, null],
    ['inbox', null],
    ['abc', null],
    ['-3', null],
    ['0', null],
    ['1.5', null],
    ['12', 12],
  ])('%s reads as %s', (text, id) => expect(parseTodoPanelFolder(text)).toBe(id))
})

describe('due dates', () => {
  it.each([
    ['2025-03-31', '~03-31', false],
    ['2025-03-30', '~03-30', true],
    ['2025-04-01', '~04-01', false],
    ['next week', 'next week', false],
  ])('%s shows %s, overdue %s', (due, chip, overdue) => {
    expect(dueChipText(due)).toBe(chip)
    expect(isOverdue(due)).toBe(overdue)
  })

  it.each([
    [null, 'none', '2025-03-31', null],
    ['2025-03-31', 'today', '2025-03-31', '2025-03-31'],
    ['2025-04-01', 'tomorrow', '2025-04-01', '2025-04-01'],
    ['2025-05-09', 'pick', '2025-05-09', '2025-05-09'],
  ])('an edit of %s starts on %s', (due, choice, picked, submitted) => {
    const draft = { ...emptyDraft(), ...draftFromDue(due) }
    expect([draft.dueChoice, draft.pickedDate]).toEqual([choice, picked])
    expect(dueOfDraft(draft)).toBe(submitted)
  })

  it('submits no date for a picked text that is not a date', () => {
    expect(dueOfDraft({ ...emptyDraft(), dueChoice: 'pick', pickedDate: '2025-3-1' })).toBeNull()
  })
})
