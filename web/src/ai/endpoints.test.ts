import { describe, expect, it } from 'vitest'
import { hostOf, isKnownCloudHost, isSameKeyOrigin, isOpenRouterHost, normalizeChatEndpoint, normalizeModelsEndpoint } from './endpoints'

describe('endpoint normalisation', () => {
  it.each([
    ['http://localhost:8080', 'http://localhost:8080/v1/chat/completions', 'http://localhost:8080/v1/models'],
    ['  http://localhost:8080/v1/  ', 'http://localhost:8080/v1/chat/completions', 'http://localhost:8080/v1/models'],
    ['https://llm.example/v1/chat/completions', 'https://llm.example/v1/chat/completions', 'https://llm.example/v1/models'],
    ['https://llm.example/openai//', 'https://llm.example/openai/v1/chat/completions', 'https://llm.example/openai/v1/models'],
    ['https://openrouter.ai', 'https://openrouter.ai/api/v1/chat/completions', 'https://openrouter.ai/api/v1/models'],
    ['https://openrouter.ai/', 'https://openrouter.ai/api/v1/chat/completions', 'https://openrouter.ai/api/v1/models'],
    ['https://openrouter.ai/api/v1', 'https://openrouter.ai/api/v1/chat/completions', 'https://openrouter.ai/api/v1/models'],
    ['   ', '', ''],
    ['not a url', 'not a url/v1/chat/completions', 'not a url/v1/models'],
  ])('%j', (address, chat, models) => {
    expect(normalizeChatEndpoint(address)).toBe(chat)
    expect(normalizeModelsEndpoint(address)).toBe(models)
  })
})

describe('hosts', () => {
  it.each([
    ['https://openrouter.ai/api', 'openrouter.ai', true, true],
    ['https://api.openai.com/v1', 'api.openai.com', false, true],
    ['https://api.anthropic.com/v1', 'api.anthropic.com', false, true],
    ['https://api.x.ai/v1', 'api.x.ai', false, true],
    ['https://openrouter.ai.example/api', 'openrouter.ai.example', false, false],
    ['http://127.0.0.1:8080', '127.0.0.1', false, false],
    ['nonsense', '', false, false],
  ])('%s', (url, host, openRouter, cloud) => {
    expect(hostOf(url)).toBe(host)
    expect(isOpenRouterHost(url)).toBe(openRouter)
    expect(isKnownCloudHost(url)).toBe(cloud)
  })
})

describe('the origin a stored key belongs to', () => {
  it.each([
    ['http://127.0.0.1:8080/v1', ' http://127.0.0.1:8080/ ', true],
    ['https://OpenRouter.ai', 'https://openrouter.ai/api/v1', true],
    ['https://api.openai.com:443/v1', 'https://api.openai.com/v2', true],
    ['http://127.0.0.1:8080', 'http://127.0.0.1:8081', false],
    ['http://example.com', 'https://example.com', false],
    ['https://a.example', 'https://a.example.evil', false],
    ['', 'http://127.0.0.1:8080', false],
    ['localhost:8080', 'localhost:8080', false],
    ['nonsense', 'nonsense', false],
  ])('a key saved for %j goes to %j unasked: %s', (savedFor, target, same) => {
    expect(isSameKeyOrigin(savedFor, target)).toBe(same)
  })
})
