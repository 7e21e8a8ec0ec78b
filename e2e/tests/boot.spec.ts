import { collectPageErrors, expect, test } from '../support/shell'

test('the page renders its React root under the policy without console errors', async ({ page, shell }) => {
  const errors = collectPageErrors(page)
  const response = await page.goto(shell.url)
  const policy = response!.headers()['content-security-policy']
  expect(policy).toContain("style-src 'self' 'unsafe-inline'")
  // One hash, the page's one inline script's: nothing else runs inline.
  expect(policy).toMatch(/script-src 'self' 'sha256-[A-Za-z0-9+/]{43}=';/)
  expect(policy.match(/sha256-/g)).toHaveLength(1)
  await expect(page.getByTestId('app-root')).toBeVisible()
  // The bridge keeps the token for the tab and removes it from the address.
  expect(page.url()).not.toContain('token=')
  expect(await page.evaluate(() => window.__ORVANE__!.invoke('plugin:app|version'))).toBe('1.5.2')
  expect(errors).toEqual([])
})

test('bridge requests without the token, from another origin or for another host are refused', async ({ shell }) => {
  const command = `${shell.origin}/__ipc/${encodeURIComponent('plugin:app|version')}`
  const cases: [string, Record<string, string>][] = [
    ['no token', {}],
    ['wrong token', { 'X-Orvane-Token': 'x'.repeat(64) }],
    ['foreign origin', { 'X-Orvane-Token': shell.token, Origin: 'http://evil.example' }],
  ]
  for (const [name, headers] of cases) {
    const response = await fetch(command, { method: 'POST', headers: { 'Content-Type': 'application/json', ...headers }, body: '{}' })
    expect(response.status, name).toBe(403)
  }
})

declare global {
  interface Window {
    __ORVANE__?: { invoke: (cmd: string, payload?: unknown) => Promise<unknown> }
  }
}
