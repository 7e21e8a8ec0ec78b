import { describe, expect, it } from 'vitest'
import { createToolCallAccumulator, parseToolArguments } from './toolCalls'

function accumulate(...deltas: unknown[]) {
  const calls = createToolCallAccumulator()
  deltas.forEach((delta) => calls.push(delta))
  return calls.finish()
}

const piece = (fields: Record<string, unknown>) => ({ tool_calls: [fields] })

describe('tool-call accumulator', () => {
  it('joins a call streamed as three deltas of one index', () => {
    expect(
      accumulate(
        piece({ index: 0, id: 'call_a', function: { name: 'search', arguments: '' } }),
        piece({ index: 0, function: { arguments: '{"q":' } }),
        piece({ index: 0, function: { arguments: '"회의"}' } }),
      ),
    ).toEqual([{ id: 'call_a', name: 'search', arguments: '{"q":"회의"}' }])
  })

  it.each([
    [
      'pieces without index find their call by id',
      [piece({ id: 'x', function: { name: 'a', arguments: '{' } }), piece({ id: 'x', function: { arguments: '}' } })],
      [{ id: 'x', name: 'a', arguments: '{}' }],
    ],
    [
      'a piece without index or id starts a new call, named by its slot',
      [piece({ index: 0, id: 'x', function: { name: 'a' } }), piece({ function: { name: 'b', arguments: '{}' } })],
      [
        { id: 'x', name: 'a', arguments: '' },
        { id: 'call_1', name: 'b', arguments: '{}' },
      ],
    ],
    [
      'calls come out in slot order and nameless ones are dropped',
      [piece({ index: 2, function: { name: 'late' } }), piece({ index: 1, function: { arguments: '{}' } }), piece({ index: 0, function: { name: 'early' } })],
      [
        { id: 'call_0', name: 'early', arguments: '' },
        { id: 'call_2', name: 'late', arguments: '' },
      ],
    ],
    ['deltas without tool calls and junk entries are ignored', [{ content: 'hi' }, { tool_calls: [null, 3, 'x'] }, null], []],
  ])('%s', (_, deltas, calls) => expect(accumulate(...deltas)).toEqual(calls))
})

describe('parseToolArguments', () => {
  it.each([
    ['', {}],
    ['  ', {}],
    ['{"a":1}', { a: 1 }],
    ['```json\n{"a":1}\n```', { a: 1 }],
    ['```\n```', {}],
    ['[1,2]', null],
    ['42', null],
    ['{"a":', null],
  ])('%j', (text, parsed) => expect(parseToolArguments(text)).toEqual(parsed))
})
