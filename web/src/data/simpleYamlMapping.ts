/// A fast reading of the front matter the vault writer produces: one mapping of `key: plain scalar`
/// lines, with nested mappings and lists of plain scalars two spaces in. Anything else (quotes,
/// comments, tags, folded lines, numbers of unusual forms) answers undefined, and the YAML library
/// reads the text instead, so the result is always the one the library would give.

// The library refuses implicit keys longer than 1024 characters.
const KEY_RE = /^[a-z_][a-z0-9_]{0,1023}$/
const RESERVED_KEYS = new Set(['null', 'true', 'false', '__proto__'])
const NULLS = new Set(['~', 'null', 'Null', 'NULL'])
const BOOLEANS = new Map([
  ['true', true], ['True', true], ['TRUE', true],
  ['false', false], ['False', false], ['FALSE', false],
])
// Integers and decimals a Number reads exactly as the library does.
const PLAIN_INT_RE = /^-?(?:0|[1-9][0-9]{0,14})$/
const PLAIN_DECIMAL_RE = /^-?(?:0|[1-9][0-9]{0,14})\.[0-9]{1,15}$/
// Anything else the core schema might read as a number.
const NUMBERISH_RE = /^[-+]?(?:[0-9.]|\.(?:inf|Inf|INF|nan|NaN|NAN)$)/
// Characters that begin something other than a plain scalar.
const INDICATOR_START = new Set([...'-?:,[]{}#&*!|>\'"%@`'])

const FALLBACK = Symbol('fallback')

function scalar(text: string): unknown {
  if (text === '' || NULLS.has(text)) return null
  const boolean = BOOLEANS.get(text)
  if (boolean !== undefined) return boolean
  if (PLAIN_INT_RE.test(text) || PLAIN_DECIMAL_RE.test(text)) return Number(text)
  if (NUMBERISH_RE.test(text) && !/^[0-9]{4}-[0-9]{2}-[0-9]{2}[T ][0-9:.]+(?:Z|[+-][0-9]{2}:[0-9]{2})?$/.test(text)) {
    return FALLBACK
  }
  if (INDICATOR_START.has(text[0]) || text.includes(': ') || text.includes(' #') || text.endsWith(':')) return FALLBACK
  // eslint-disable-next-line no-control-regex
  if (/[\x00-\x1f\x7f\\\ufeff]/.test(text) || text.startsWith(' ') || text.endsWith(' ')) return FALLBACK
  return text
}

function entry(line: string, into: Record<string, unknown>): [key: string, rest: string] | undefined {
  const colon = line.indexOf(':')
  const key = line.slice(0, colon)
  if (colon < 0 || !KEY_RE.test(key) || RESERVED_KEYS.has(key) || Object.hasOwn(into, key)) return undefined
  const rest = line.slice(colon + 1)
  if (rest !== '' && !rest.startsWith(' ')) return undefined
  return [key, rest.slice(1)]
}

/// The mapping, or undefined when the text needs the full YAML reader.
export function parseSimpleMapping(text: string): Record<string, unknown> | undefined {
  const lines = text.split('\n')
  if (lines[lines.length - 1] === '') lines.pop()
  if (lines.length === 0) return undefined
  const out: Record<string, unknown> = {}
  // The key whose value is empty: a nested block may follow it, or it stays null.
  let openKey: string | null = null
  let block: Record<string, unknown> | unknown[] | null = null
  for (const line of lines) {
    if (line.startsWith('  ')) {
      const isItem = line.startsWith('  - ')
      if (block === null && openKey !== null) {
        block = isItem ? [] : {}
        out[openKey] = block
      }
      if (block === null || Array.isArray(block) !== isItem) return undefined
      if (Array.isArray(block)) {
        const value = scalar(line.slice(4))
        if (value === FALLBACK) return undefined
        block.push(value)
        continue
      }
      const found = entry(line.slice(2), block)
      const value = found && found[1] !== '' ? scalar(found[1]) : FALLBACK
      if (!found || value === FALLBACK) return undefined
      block[found[0]] = value
      continue
    }
    block = null
    const found = entry(line, out)
    if (!found) return undefined
    const [key, rest] = found
    openKey = rest === '' ? key : null
    const value = scalar(rest)
    if (value === FALLBACK) return undefined
    out[key] = value
  }
  return out
}
