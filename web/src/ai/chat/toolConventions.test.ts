import { describe, expect, it } from 'vitest'
import type { ToolContext } from './chatTool'
import { ConfirmRegistry } from './confirmRegistry'
import { argNumber, argString } from './toolArgs'
import { askConfirm, CANCELLED } from './toolConfirm'
import { claimTurnQuota, markOnce, turnSeenItems } from './turnMarks'

const newTurn = (): ToolContext => ({ userText: '', onProgress: () => undefined, confirm: async () => true })

describe('turn marks', () => {
  it('marks a key once per turn and starts afresh with the next turn', () => {
    const turn = newTurn()
    expect([markOnce(turn, 'cancel-booking:7'), markOnce(turn, 'cancel-booking:7'), markOnce(turn, 'cancel-booking:8')]).toEqual([true, false, true])
    expect(markOnce(newTurn(), 'cancel-booking:7')).toBe(true)
  })

  it('counts quota claims up to the limit and refuses the rest without counting them', () => {
    const turn = newTurn()
    const claims = Array.from({ length: 5 }, () => claimTurnQuota(turn, 'web', 3))
    expect(claims).toEqual([1, 2, 3, null, null])
    expect(claimTurnQuota(turn, 'other', 3)).toBe(1)
    expect(claimTurnQuota(newTurn(), 'web', 3)).toBe(1)
  })

  it('keeps one set of seen items per turn', () => {
    const turn = newTurn()
    turnSeenItems(turn).add(4)
    expect([...turnSeenItems(turn)]).toEqual([4])
    expect(turnSeenItems(newTurn()).size).toBe(0)
  })
})

describe('argument readers', () => {
  it.each([
    [7, '7', 7],
    [true, 'true', null],
    ['  12 ', '12', 12],
    ['abc', 'abc', null],
    ['', '', null],
    [[1], '', null],
    [{ a: 1 }, '', null],
    [Number.NaN, 'NaN', null],
  ])('%j reads as text %j and number %j', (value, text, number) => {
    expect(argString({ value }, 'value')).toBe(text)
    expect(argNumber({ value }, 'value')).toBe(number)
  })
})

describe('askConfirm', () => {
  it('answers false when the context cannot ask, and a declined action is a terminal cancel', async () => {
    const silent = { ...newTurn(), confirm: undefined } as unknown as ToolContext
    expect(await askConfirm(silent, { title: 't', rows: [], confirmLabel: '', danger: false })).toBe(false)
    expect(CANCELLED).toEqual({ terminal: true, content: '요청을 취소했어요.' })
  })
})

describe('ConfirmRegistry', () => {
  it('settles a wait once and reports a settle that finds nothing', async () => {
    const registry = new ConfirmRegistry()
    const answer = registry.request('card-1', 'conv-a')
    expect(registry.has('card-1')).toBe(true)
    expect(registry.settle('card-1', true)).toBe(true)
    expect(registry.settle('card-1', false)).toBe(false)
    await expect(answer).resolves.toBe(true)
    expect(registry.size).toBe(0)
  })

  it('cancels with the abort error: a repeated id, one turn, or everything', async () => {
    const registry = new ConfirmRegistry()
    const replaced = registry.request('x', 'a')
    const again = registry.request('x', 'a')
    const otherTurn = registry.request('y', 'b')
    const sameTurn = registry.request('z', 'a')
    await expect(replaced).rejects.toMatchObject({ name: 'AbortError', message: 'aborted' })
    expect(registry.cancelTurn('a')).toBe(2)
    await expect(again).rejects.toMatchObject({ name: 'AbortError' })
    await expect(sameTurn).rejects.toMatchObject({ name: 'AbortError' })
    expect(registry.has('y')).toBe(true)
    expect(registry.cancelAll()).toBe(1)
    await expect(otherTurn).rejects.toMatchObject({ name: 'AbortError' })
  })
})
