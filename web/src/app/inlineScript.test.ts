import { readFileSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'

const HTML = readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), '../../index.html'), 'utf8')
const INLINE_SCRIPT = /<script>([\s\S]*?)<\/script>/.exec(HTML)![1]

/// Runs the page's inline script against a root element of its own and gives the root's attributes.
function rootAfterInlineScript(userAgent: string): Record<string, string> {
  const attributes: Record<string, string> = {}
  const document = { documentElement: { setAttribute: (name: string, value: string) => (attributes[name] = value) } }
  const localStorage = { getItem: () => null }
  new Function('window', 'document', 'navigator', 'localStorage', INLINE_SCRIPT)({}, document, { userAgent }, localStorage)
  return attributes
}

describe("the page's inline script", () => {
  it.each([
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15', 'apple'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148', 'apple'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36', 'windows'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15', undefined],
    ['Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36', undefined],
  ])('names the system fonts of %s as %s', (userAgent, system) => {
    expect(rootAfterInlineScript(userAgent)['data-system-fonts']).toBe(system)
  })
})
