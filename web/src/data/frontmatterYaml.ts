/// The YAML text of a front-matter mapping, byte for byte what the yaml package writes with its
/// defaults. The vault writer's mappings are flat texts, numbers, booleans, lists of uids and one
/// mapping of numbers; writing those directly costs a fraction of building the library's document
/// tree. Anything the direct path cannot prove plain goes to the library whole.
import { Document, isScalar, Scalar, stringify, type ScalarTag } from 'yaml'

// The tags of the library's default schema that would read a plain text as something else (numbers,
// booleans, null): the library quotes a text that one of them matches, and so does this writer. One
// alternation of them all, since every text written is tested.
const OTHER_SCALAR_TAG: RegExp = (() => {
  const { schema } = new Document()
  const tests = [...schema.tags, ...(schema.compat ?? [])]
    .filter((tag): tag is ScalarTag & { test: RegExp } => 'test' in tag && tag.test instanceof RegExp && tag.default === true)
    .filter((tag) => tag.tag !== 'tag:yaml.org,2002:str')
    .map((tag) => tag.test)
  if (tests.some((test) => test.flags !== '')) throw new Error('a scalar tag test with flags cannot join the alternation')
  return new RegExp(tests.map((test) => `(?:${test.source})`).join('|'))
})()

// Texts the library would quote, write as a block or need to escape: control characters and lone
// surrogates, a leading indicator or space, ": " or " #" inside, or a trailing space or colon. Tabs
// and line breaks count as control characters here too.
const NOT_PLAIN = /[\x00-\x1f\x7f-\x9f\u{D800}-\u{DFFF}]|^[ ,[\]{}#&*!|>'"%@`]|^[?:-]|: | #| $|:$/u

// Far below the library's fold width (80 columns less the indent), so that no text is ever folded.
const PLAIN_MAX = 60

function plainText(value: string): boolean {
  return value.length > 0 && value.length <= PLAIN_MAX && !NOT_PLAIN.test(value) && !OTHER_SCALAR_TAG.test(value)
}

/// The scalar as the library writes it when it is plain, else null.
function plainScalar(value: unknown): string | null {
  if (typeof value === 'string') return plainText(value) ? value : null
  if (typeof value === 'boolean') return value ? 'true' : 'false'
  if (typeof value === 'number' && Number.isFinite(value)) return Object.is(value, -0) ? '-0' : JSON.stringify(value)
  return null
}

/// The lines of the mapping written directly, or null when some value is not plain.
function directYaml(mapping: Record<string, unknown>): string | null {
  let out = ''
  for (const key of Object.keys(mapping)) {
    const value = mapping[key]
    if (Array.isArray(value)) {
      if (value.length === 0) return null
      out += `${key}:\n`
      for (const element of value) {
        const scalar = plainScalar(element)
        if (scalar === null) return null
        out += `  - ${scalar}\n`
      }
    } else if (value !== null && typeof value === 'object') {
      const members = Object.keys(value)
      if (members.length === 0) return null
      out += `${key}:\n`
      for (const member of members) {
        const scalar = plainScalar((value as Record<string, unknown>)[member])
        if (scalar === null) return null
        out += `  ${member}: ${scalar}\n`
      }
    } else {
      const scalar = plainScalar(value)
      if (scalar === null) return null
      out += `${key}: ${scalar}\n`
    }
  }
  return out === '' ? null : out
}

// The library writes a text of nothing but white space and line breaks as a block that reads back
// without its spaces (" \n" comes back as "\n"); such a text is written double-quoted instead.
const BLANK_LINES = /^[ \t\n]*\n[ \t\n]*$/

/// The YAML text of a compacted front-matter mapping whose keys are plain words, ending in a line break.
export function frontmatterYaml(mapping: Record<string, unknown>): string {
  const direct = directYaml(mapping)
  if (direct !== null) return direct
  if (!Object.values(mapping).some((value) => typeof value === 'string' && BLANK_LINES.test(value))) return stringify(mapping)
  const document = new Document(mapping)
  for (const { value } of (document.contents as { items: { value: unknown }[] }).items) {
    if (isScalar(value) && typeof value.value === 'string' && BLANK_LINES.test(value.value)) value.type = Scalar.QUOTE_DOUBLE
  }
  return document.toString()
}
