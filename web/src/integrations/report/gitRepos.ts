/// The repositories of the git report: the address check, the stored list and display names.

const SSH_URL_RE = /^ssh:\/\/[^@\s]+@[^/\s]+\/\S+$/
const SCP_URL_RE = /^[A-Za-z0-9_.-]+@[A-Za-z0-9_.-]+:\S+$/

/// True when the trimmed text is an SSH repository address ("ssh://user@host/path" or
/// "user@host:path"); nothing else reaches git, and nothing that git could read as an option.
export function isValidGitSshUrl(text: string): boolean {
  const address = text.trim()
  if (!address || address.startsWith('-')) return false
  return SSH_URL_RE.test(address) || SCP_URL_RE.test(address)
}

/// The path part: after the host's "/" for "ssh://", else after the first ":".
export function repoPath(address: string): string {
  if (address.startsWith('ssh://')) {
    const slash = address.indexOf('/', 'ssh://'.length)
    return slash < 0 ? '' : address.slice(slash + 1)
  }
  const colon = address.indexOf(':')
  return colon < 0 ? '' : address.slice(colon + 1)
}

/// The path without one trailing ".git" and without surrounding "/"; the address when that is empty.
export function repoLabel(address: string): string {
  const trimmed = address.trim()
  const label = repoPath(trimmed).replace(/\.git$/, '').replace(/^\/+|\/+$/g, '')
  return label || trimmed
}

/// The last non-empty segment of the path (".git" kept); the address when there is none.
export function repoShortName(address: string): string {
  const trimmed = address.trim()
  const segments = repoPath(trimmed).split('/').filter(Boolean)
  return segments.at(-1) ?? trimmed
}

/// The stored list: texts only, trimmed, without empty ones and repeats; anything unreadable is empty.
export function parseRepoList(stored: string): string[] {
  if (!stored.trim()) return []
  let parsed: unknown
  try {
    parsed = JSON.parse(stored)
  } catch {
    return []
  }
  if (!Array.isArray(parsed)) return []
  const seen = new Set<string>()
  for (const value of parsed) {
    if (typeof value !== 'string') continue
    const address = value.trim()
    if (address) seen.add(address)
  }
  return [...seen]
}

export function serializeRepoList(addresses: readonly string[]): string {
  return JSON.stringify(addresses)
}
