/// Markdown text that cannot break out of a link or a table cell.

const ADDRESS_BREAKERS = /[\s()<>|]/gu

function percentEncode(char: string): string {
  return [...new TextEncoder().encode(char)].map((byte) => '%' + byte.toString(16).toUpperCase().padStart(2, '0')).join('')
}

/// A table cell's text on one line: "|" escaped, each line break with the white space around it one
/// space, trimmed.
export function escapeCell(text: string): string {
  return text.replace(/\|/g, '\\|').replace(/\s*(?:\r\n|\r|\n)\s*/g, ' ').trim()
}

/// "[label](address)": backslashes and brackets in the label escaped, and white space, parentheses,
/// angle brackets and "|" in the address percent-encoded.
export function markdownLink(label: string, address: string): string {
  const safeLabel = label.replace(/[\\[\]]/g, (char) => '\\' + char)
  return `[${safeLabel}](${address.replace(ADDRESS_BREAKERS, percentEncode)})`
}
