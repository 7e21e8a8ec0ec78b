import { describe, expect, it } from 'vitest'
import { askUserOptionsTool } from './askUserOptionsTool'

const ask = (options: unknown, message = '어느 쪽인가요?') => askUserOptionsTool.run({ message, options }, { userText: '', onProgress: () => undefined, confirm: async () => true })

describe('ask_user_options', () => {
  it.each([
    [
      'drops an option that repeats a query',
      [{ label: '회의록', query: '회의록' }, { label: '회의 메모', query: '회의록' }, { label: '일정', query: '일정' }],
      [{ label: '회의록', query: '회의록' }, { label: '일정', query: '일정' }],
    ],
    [
      'keeps at most four, skipping options without a label or query',
      [{ label: 'a', query: '1' }, { label: '', query: '2' }, { label: 'b', query: ' ' }, 'c', ...['3', '4', '5', '6'].map((q) => ({ label: q, query: q }))],
      [{ label: 'a', query: '1' }, ...['3', '4', '5'].map((q) => ({ label: q, query: q }))],
    ],
  ])('%s', async (_, options, shown) => {
    expect(await ask(options)).toEqual({ content: '어느 쪽인가요?', terminal: true, card: { kind: 'options', data: shown } })
  })

  it('shows nothing with one usable option and asks the model to ask in words', async () => {
    const result = await ask([{ label: '회의록', query: '회의록' }, { label: '같은 것', query: '회의록' }])
    expect(result).toEqual({ content: '쓸 만한 선택지가 2개 미만이라 표시하지 않았다. 선택지 없이 직접 짧게 되물어라.' })
  })

  it('falls back to the default question without a message', async () => {
    expect((await ask([{ label: 'a', query: 'a' }, { label: 'b', query: 'b' }], ' ')).content).toBe('어떤 것을 찾으시는지 선택해 주세요.')
  })
})
