/// A fast reading of the front matter the vault writer produces: one mapping of `key: plain scalar`
/// lines, with nested mappings and lists of plain scalars two spaces in. Anything else (quotes,
/// comments, tags, folded lines, numbers of unusual forms) answers undefined, and the YAML library
/// reads the text instead, so the result is always the one the library would give.
///
/// It runs once per file of an import, so it walks the text by index and tests characters: no line
/// array and no regex.

// The library refuses implicit keys longer than 1024 characters.
const MAX_KEY_LENGTH = 1024
// The core schema's null and boolean words.
const NULL_WORDS = ['null', 'Null', 'NULL']
const TRUE_WORDS = ['true', 'True', 'TRUE']
const FALSE_WORDS = ['false', 'False', 'FALSE']
// Characters that begin something other than a plain scalar.
const INDICATOR_START = new Uint8Array(128)
for (const c of '-?:,[]{}#&*!|>\'"%@`') INDICATOR_START[c.charCodeAt(0)] = 1

const FALLBACK = Symbol('fallback')

const isDigit = (c: number) => c >= 0x30 && c <= 0x39

/// Whether the text has the word at the index, compared without cutting a string out of it.
function hasAt(text: string, at: number, word: string): boolean {
  for (let i = 0; i < word.length; i++) if (text.charCodeAt(at + i) !== word.charCodeAt(i)) return false
  return true
}

const hasOneAt = (text: string, at: number, words: string[]) => hasAt(text, at, words[0]) || hasAt(text, at, words[1]) ||
  hasAt(text, at, words[2])

/// Whether text[at, end) is an integer or decimal a Number reads exactly as the library does:
/// 0 or up to 15 digits without a leading zero, then optionally a point and 1 to 15 digits.
function isPlainNumber(text: string, at: number, end: number): boolean {
  let i = at
  const lead = text.charCodeAt(i++)
  if (lead >= 0x31 && lead <= 0x39) {
    while (i < end && i - at < 15 && isDigit(text.charCodeAt(i))) i++
  } else if (lead !== 0x30) {
    return false
  }
  if (i === end) return true
  if (text.charCodeAt(i++) !== 0x2e) return false
  const fraction = i
  while (i < end && isDigit(text.charCodeAt(i))) i++
  return i === end && i > fraction && i - fraction <= 15
}

/// Whether text[start, end) is a date, a "T" or a space, digits, colons and points, then
/// optionally Z or a ±HH:MM offset: the timestamps the library reads as texts here.
function isTimestamp(text: string, start: number, end: number): boolean {
  if (end - start < 12) return false
  for (let i = start; i < start + 10; i++) {
    const c = text.charCodeAt(i)
    if (i === start + 4 || i === start + 7 ? c !== 0x2d : !isDigit(c)) return false
  }
  const separator = text.charCodeAt(start + 10)
  if (separator !== 0x54 && separator !== 0x20) return false
  let i = start + 11
  for (let c = text.charCodeAt(i); i < end && (isDigit(c) || c === 0x3a || c === 0x2e); c = text.charCodeAt(++i));
  if (i === start + 11) return false
  if (i === end) return true
  const zone = text.charCodeAt(i)
  if (zone === 0x5a) return i + 1 === end
  return (zone === 0x2b || zone === 0x2d) && end - i === 6 && isDigit(text.charCodeAt(i + 1)) && isDigit(text.charCodeAt(i + 2)) &&
    text.charCodeAt(i + 3) === 0x3a && isDigit(text.charCodeAt(i + 4)) && isDigit(text.charCodeAt(i + 5))
}

/// The value of text[start, end), or FALLBACK when the library might read it otherwise.
function scalar(text: string, start: number, end: number): unknown {
  const length = end - start
  if (length === 0) return null
  const first = text.charCodeAt(start)
  if (length === 1 && first === 0x7e) return null
  const lower = first | 0x20
  if (length === 4 && lower === 0x6e && hasOneAt(text, start, NULL_WORDS)) return null
  if (length === 4 && lower === 0x74 && hasOneAt(text, start, TRUE_WORDS)) return true
  if (length === 5 && lower === 0x66 && hasOneAt(text, start, FALSE_WORDS)) return false
  // Anything the core schema might read as a number: an optional sign, then a digit or a point.
  const signed = first === 0x2d || first === 0x2b
  const lead = !signed ? first : length > 1 ? text.charCodeAt(start + 1) : -1
  if (isDigit(lead) || lead === 0x2e) {
    if (first !== 0x2b && isPlainNumber(text, signed ? start + 1 : start, end)) return Number(text.slice(start, end))
    if (!isTimestamp(text, start, end)) return FALLBACK
    // Of the checks below, only a trailing ':' can fail a timestamp.
    return text.charCodeAt(end - 1) === 0x3a ? FALLBACK : text.slice(start, end)
  }
  if (first < 128 && INDICATOR_START[first] === 1) return FALLBACK
  for (let i = start; i < end; i++) {
    const c = text.charCodeAt(i)
    if (c <= 0x5c) {
      // Control characters and backslashes; ': ' or a trailing ':'; leading, trailing or ' #' spaces.
      if (c < 0x20 || c === 0x5c) return FALLBACK
      if (c === 0x3a ? (i + 1 === end || text.charCodeAt(i + 1) === 0x20)
        : (c === 0x20 && (i === start || i + 1 === end || text.charCodeAt(i + 1) === 0x23))) return FALLBACK
    } else if (c === 0x7f || c === 0xfeff) {
      return FALLBACK
    }
  }
  return text.slice(start, end)
}

/// The index of the colon ending a key at text[start, end) of lowercase letters, digits and
/// underscores, not starting with a digit; -1 when there is none.
function keyEnd(text: string, start: number, end: number): number {
  if (start >= end) return -1
  const first = text.charCodeAt(start)
  if ((first < 0x61 || first > 0x7a) && first !== 0x5f) return -1
  let i = start + 1
  for (let c = text.charCodeAt(i); i < end && ((c >= 0x61 && c <= 0x7a) || isDigit(c) || c === 0x5f); c = text.charCodeAt(++i));
  return i < end && text.charCodeAt(i) === 0x3a && i - start <= MAX_KEY_LENGTH ? i : -1
}

// Files repeat the same keys: one read before with the same characters is returned again, which
// spares making a string and the engine looking it up among property names.
const recentKeys: (string | undefined)[] = new Array(256)

function keyAt(text: string, start: number, end: number): string {
  const length = end - start
  const slot = (length * 31 + text.charCodeAt(start) * 7 + text.charCodeAt(start + (length >> 1))) & 255
  const recent = recentKeys[slot]
  if (recent !== undefined && recent.length === length && hasAt(text, start, recent)) return recent
  const key = text.slice(start, end)
  recentKeys[slot] = key
  return key
}

const isReservedKey = (key: string) => key.length === 4 ? key === 'null' || key === 'true'
  : key.length === 5 ? key === 'false' : key.length === 9 && key === '__proto__'

/// The mapping, or undefined when the text needs the full YAML reader.
export function parseSimpleMapping(text: string): Record<string, unknown> | undefined {
  const length = text.length
  if (length === 0) return undefined
  const out: Record<string, unknown> = {}
  // The key whose value is empty: a nested block may follow it, or it stays null.
  let openKey: string | null = null
  let list: unknown[] | null = null
  let nested: Record<string, unknown> | null = null
  // A newline ends a line, so the text's last newline starts no empty line after it.
  for (let start = 0; start < length;) {
    let end = text.indexOf('\n', start)
    if (end < 0) end = length
    const indented = end - start >= 2 && text.charCodeAt(start) === 0x20 && text.charCodeAt(start + 1) === 0x20
    let into = out
    let keyStart = start
    if (indented) {
      const isItem = end - start >= 4 && text.charCodeAt(start + 2) === 0x2d && text.charCodeAt(start + 3) === 0x20
      if (list === null && nested === null) {
        if (openKey === null) return undefined
        if (isItem) out[openKey] = list = []
        else out[openKey] = nested = {}
      }
      if (isItem) {
        if (list === null) return undefined
        const value = scalar(text, start + 4, end)
        if (value === FALLBACK) return undefined
        list.push(value)
        start = end + 1
        continue
      }
      if (nested === null) return undefined
      into = nested
      keyStart = start + 2
    } else {
      list = nested = null
    }
    const colon = keyEnd(text, keyStart, end)
    if (colon < 0) return undefined
    const key = keyAt(text, keyStart, colon)
    if (isReservedKey(key) || Object.hasOwn(into, key)) return undefined
    let valueStart = colon + 1
    if (valueStart < end && text.charCodeAt(valueStart++) !== 0x20) return undefined
    // A nested key needs a value; a top-level one without it may open a block.
    if (valueStart === end && indented) return undefined
    if (!indented) openKey = valueStart === end ? key : null
    const value = scalar(text, valueStart, end)
    if (value === FALLBACK) return undefined
    into[key] = value
    start = end + 1
  }
  return out
}
