/// A markdown link whose label and address cannot break out of it.

const ADDRESS_BREAKERS = /[\s()<>|]/gu

function percentEncode(char: string): string {
  return [...new TextEncoder().encode(char)].map((byte) => '%' + byte.toString(16).toUpperCase().padStart(2, '0')).join('')
}

/// "[label](address)": backslashes and brackets in the label escaped, and white space, parentheses,
/// angle brackets and "|" in the address percent-encoded.
export function markdownLink(label: string, address: string): string {
  const safeLabel = label.replace(/[\\[\]]/g, (char) => '\\' + char)
  return `[${safeLabel}](${address.replace(ADDRESS_BREAKERS, percentEncode)})`
}
