import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { invoke } from '../invoke'
import { installFakeBridge, type FakeBridge } from './fakeBridge'

let fake: FakeBridge

class Point {
  constructor(
    readonly x: number,
    readonly y: number,
  ) {}
}

function nested(depth: number): unknown {
  let value: unknown = { leaf: [1, undefined] }
  for (let level = 0; level < depth; level++) value = { level, inner: [value] }
  return value
}

const withProtoKey = JSON.parse('{"__proto__": {"polluted": true}, "kept": 1}') as unknown
const cyclic: Record<string, unknown> = { name: 'loop' }
cyclic.self = cyclic

describe('fake bridge wire copy', () => {
  beforeEach(() => {
    fake = installFakeBridge()
    fake.handle('echo', (payload) => (payload as { value: unknown }).value)
  })
  afterEach(() => fake.uninstall())

  it.each([
    ['scalars', { text: 'é\u{1F600}\uD800', yes: true, none: null, int: 7, real: -1.5 }],
    ['numbers JSON cannot write', [-0, NaN, Infinity, -Infinity]],
    ['dropped members and array holes', { gone: undefined, fn: () => 1, sym: Symbol('s'), list: [undefined, () => 1, , 3] }],
    ['a date and a toJSON method', { at: new Date(Date.UTC(2025, 0, 31, 9)), custom: { toJSON: () => ({ swapped: true }) } }],
    ['a class, a map and a typed array', { point: new Point(1, 2), map: new Map([[1, 2]]), bytes: { inner: new Uint8Array([1, 2]) } }],
    ['a member named __proto__', { parsed: withProtoKey }],
    ['a deep value', nested(100)],
  ])('answers %s exactly as JSON carries them', async (_, value) => {
    const expected = JSON.parse(JSON.stringify({ value })) as { value: unknown }
    expect(await invoke('echo', { value })).toStrictEqual(expected.value)
    expect(fake.calls.at(-1)?.payload).toStrictEqual(expected)
  })

  it('shares nothing with the value it was given', async () => {
    const value = { list: [{ a: 1 }] }
    const answer = (await invoke('echo', { value })) as typeof value
    answer.list[0].a = 2
    expect(value.list[0].a).toBe(1)
    expect((fake.calls.at(-1)?.payload as { value: typeof value }).value).not.toBe(value)
  })

  it.each([
    ['a cycle', cyclic],
    ['a BigInt', { big: 1n }],
  ])('refuses %s as JSON does', async (_, value) => {
    await expect(invoke('echo', { value })).rejects.toThrow(TypeError)
  })
})
