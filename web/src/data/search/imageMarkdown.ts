/// Image links in note text: replaced by their descriptions or removed, so that attachment file
/// names never count as search hits.

const IMAGE_LINK = /!\[[^\]]*\]\(\s*([^\s)]*)[^)]*\)/g
const UPLOAD_PLACEHOLDER = /\[이미지 업로드 중[^\]]*\]/g

/// Each image link becomes " (이미지: <description>) " when `describe` knows the address, else a
/// space; upload placeholders become a space.
export function replaceImageMarkdown(text: string, describe: (address: string) => string | null | undefined): string {
  return text
    .replace(IMAGE_LINK, (_link, address: string) => {
      const description = describe(address)
      return description ? ` (이미지: ${description}) ` : ' '
    })
    .replace(UPLOAD_PLACEHOLDER, ' ')
}

/// The text with image links and upload placeholders removed.
export function stripImageMarkdown(text: string): string {
  return replaceImageMarkdown(text, () => null)
}
