/// Whether the machine is on the maker's office network: its public IPv4 address, learnt from echo
/// services, against the office prefixes. One check at a time; the result is cached and pushed.
import { appFetch } from '../../host/appFetch'
import { OFFICE_IPV4_PREFIXES } from '../../host/buildConfig'

/// Two plain-text echoes and one trace endpoint answering "ip=" lines, asked in parallel.
export const IP_ECHO_URLS: readonly string[] = ['https://api.ipify.org/', 'https://ipv4.icanhazip.com/', 'https://www.cloudflare.com/cdn-cgi/trace']

export const FETCH_MS = 4_000
export const CACHE_MS = 120_000
export const FORCE_MIN_MS = 15_000

let cached: { ok: boolean; at: number } | null = null
let inflight: Promise<boolean> | null = null
const listeners = new Set<(ok: boolean) => void>()

const DOTTED = /^\d{1,3}(\.\d{1,3}){3}$/

/// The dotted address in canonical form (an "::ffff:" form unwrapped, leading zeros dropped), or null.
export function normalizeIpv4(text: string): string | null {
  let address = text.trim()
  const mapped = /^::ffff:(.+)$/i.exec(address)
  if (mapped) address = mapped[1]
  if (!DOTTED.test(address)) return null
  const octets = address.split('.').map(Number)
  if (octets.some((octet) => octet > 255)) return null
  return octets.join('.')
}

/// The address of an echo answer: an "ip=" line, an embedded "::ffff:" address, or the whole text.
export function extractIpv4FromText(text: string): string | null {
  const line = /(?:^|\n)ip=(\S*)/i.exec(text)
  const fromLine = line ? normalizeIpv4(line[1]) : null
  if (fromLine) return fromLine
  const embedded = /::ffff:(\d{1,3}(?:\.\d{1,3}){3})/i.exec(text)
  const fromEmbedded = embedded ? normalizeIpv4(embedded[1]) : null
  return fromEmbedded ?? normalizeIpv4(text)
}

export function isOfficeIpv4(address: string): boolean {
  const normalised = normalizeIpv4(address)
  return normalised !== null && OFFICE_IPV4_PREFIXES.some((prefix) => normalised.startsWith(prefix))
}

// The request and its body together get FETCH_MS; a late one is cancelled.
async function fetchIpv4FromUrl(url: string): Promise<string> {
  const controller = new AbortController()
  const timer = setTimeout(() => controller.abort(), FETCH_MS)
  try {
    const response = await appFetch(url, { headers: { Accept: 'text/plain' }, connectTimeout: FETCH_MS, signal: controller.signal })
    if (!response.ok) {
      await response.body?.cancel()
      throw new Error(`echo status ${response.status}`)
    }
    const address = extractIpv4FromText(await response.text())
    if (!address) throw new Error('echo gave no address')
    return address
  } finally {
    clearTimeout(timer)
  }
}

/// The first address any echo service gives, or null when all fail.
export async function fetchPublicIpv4(): Promise<string | null> {
  try {
    return await Promise.any(IP_ECHO_URLS.map(fetchIpv4FromUrl))
  } catch {
    return null
  }
}

async function check(): Promise<boolean> {
  const address = await fetchPublicIpv4()
  const ok = address !== null && isOfficeIpv4(address)
  cached = { ok, at: Date.now() }
  for (const listener of [...listeners]) listener(ok)
  return ok
}

/// True when on the office network; a result younger than 120 s (15 s when forced) is reused, and
/// callers during a check share it. Never fails.
export function refreshOfficeNetwork(force = false): Promise<boolean> {
  if (cached) {
    const age = Date.now() - cached.at
    if (age < (force ? FORCE_MIN_MS : CACHE_MS)) return Promise.resolve(cached.ok)
  }
  inflight ??= check().finally(() => {
    inflight = null
  })
  return inflight
}

/// Calls the listener with the cached result at once (or after the first check) and with every later
/// one; gives the unsubscribe function.
export function subscribeOfficeNetwork(listener: (ok: boolean) => void): () => void {
  listeners.add(listener)
  if (cached) listener(cached.ok)
  else void refreshOfficeNetwork()
  return () => {
    listeners.delete(listener)
  }
}

/// Forgets the cached result; for tests that start from a fresh page.
export function resetOfficeNetworkForTests(): void {
  cached = null
  inflight = null
  listeners.clear()
}
