import { describe, expect, it } from 'vitest'
import { mergeBuiltinChatModel, parseServerChatModel } from './builtinChatModel'

const bundle = (chat: Record<string, string>) =>
  JSON.stringify({ util: { url: 'https://u.test', key: 'k' }, chat: { url: 'https://c.test', key: 'k', ...chat }, braveKey: 'b', openaiKey: 'o', sttKey: 's' })

describe('built-in chat model', () => {
  it.each([
    [{ model: ' gpt-x ', reasoning: ' high ' }, { model: 'gpt-x', reasoning: 'high' }],
    [{ model: '', reasoning: 'high' }, { model: '', reasoning: '' }],
    [{ model: 'm' }, { model: 'm', reasoning: '' }],
    [{ reasoning: 'high' }, null],
    [['m'], null],
    [null, null],
  ])('reads the server answer %j as %j', (body, expected) => expect(parseServerChatModel(body)).toEqual(expected))

  it('writes a new choice into the chat object and leaves the rest of the bundle alone', () => {
    const merged = JSON.parse(mergeBuiltinChatModel(bundle({ model: 'old' }), { model: 'new', reasoning: 'low' })!)
    expect(merged.chat).toEqual({ url: 'https://c.test', key: 'k', model: 'new', reasoning: 'low' })
    expect(merged.braveKey).toBe('b')
  })

  it('removes model and reasoning for an empty choice', () => {
    const merged = JSON.parse(mergeBuiltinChatModel(bundle({ model: 'old', reasoning: 'high' }), { model: '', reasoning: '' })!)
    expect(merged.chat).toEqual({ url: 'https://c.test', key: 'k' })
  })

  it.each([
    ['the bundle already holds the choice', bundle({ model: 'm', reasoning: 'low' }), { model: 'm', reasoning: 'low' }],
    ['no model on either side', bundle({}), { model: '', reasoning: '' }],
    ['the bundle does not parse', 'not json', { model: 'm', reasoning: '' }],
  ])('changes nothing when %s', (_, cache, choice) => expect(mergeBuiltinChatModel(cache, choice)).toBeNull())
})
