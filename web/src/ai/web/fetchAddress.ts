/// Which addresses the page reader may open: the user's text made into an http(s) URL, and the test
/// that keeps model-chosen addresses off this machine and the local network.

const LOCAL_HOSTS = new Set(['localhost', '127.0.0.1'])
// A scheme is letters, digits, "+", "." and "-" before a colon; "host:port" is not one.
const SCHEME = /^[a-z][a-z0-9+.-]*:(?!\d)/i

/// An absolute http(s) address for the text, or null. A missing scheme becomes https, and http is
/// raised to https except on this machine; a host must have a dot unless it is this machine.
export function normalizeFetchUrl(text: string): string | null {
  const trimmed = text.trim()
  if (!trimmed) return null
  const withScheme = SCHEME.test(trimmed) ? trimmed : `https://${trimmed}`
  let url: URL
  try {
    url = new URL(withScheme)
  } catch {
    return null
  }
  if (url.protocol === 'http:' && !LOCAL_HOSTS.has(url.hostname)) url.protocol = 'https:'
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return null
  if (!url.hostname.includes('.') && !LOCAL_HOSTS.has(url.hostname)) return null
  return url.href
}

function ipv4Octets(host: string): number[] | null {
  const parts = host.split('.')
  if (parts.length !== 4 || !parts.every((part) => /^\d{1,3}$/.test(part))) return null
  const octets = parts.map(Number)
  return octets.every((octet) => octet <= 255) ? octets : null
}

function isPrivateIpv4([a, b]: number[]): boolean {
  return (
    a === 0 || a === 10 || a === 127 || (a === 100 && b >= 64 && b <= 127) || (a === 169 && b === 254) ||
    (a === 172 && b >= 16 && b <= 31) || (a === 192 && b === 168) || a >= 224
  )
}

// The URL parser writes IPv6 hosts in brackets, compressed and lower-case.
function isPrivateIpv6(host: string): boolean {
  const address = host.slice(1, -1)
  if (address === '::' || address === '::1') return true
  const mapped = /^::ffff:(.+)$/.exec(address)
  if (mapped) {
    const dotted = ipv4Octets(mapped[1])
    if (dotted) return isPrivateIpv4(dotted)
    const [high, low] = mapped[1].split(':').map((part) => parseInt(part, 16))
    return isPrivateIpv4([high >> 8, high & 0xff, low >> 8, low & 0xff])
  }
  return /^f[cd]/.test(address) || /^fe[89ab]/.test(address)
}

/// True when the address names this machine or a private, link-local or otherwise non-public
/// network by its host (names under .localhost, .local and .internal included). Hosts are read as
/// the URL parser canonicalises them, so "0x7f.1" or "2130706433" count as 127.0.0.1.
export function isLocalNetworkAddress(address: string): boolean {
  let host: string
  try {
    host = new URL(address).hostname.toLowerCase().replace(/\.$/, '')
  } catch {
    return true
  }
  if (host.startsWith('[')) return isPrivateIpv6(host)
  const octets = ipv4Octets(host)
  if (octets) return isPrivateIpv4(octets)
  return host === 'localhost' || /\.(localhost|local|internal|home\.arpa)$/.test(host) || !host.includes('.')
}
