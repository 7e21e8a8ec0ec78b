/// Base64url (RFC 4648 section 5) as OAuth and Google's APIs write it: URL-safe, padding optional.

/// Standard base64 made URL-safe, without padding.
export function bytesToBase64Url(bytes: Uint8Array): string {
  let binary = ''
  for (const byte of bytes) binary += String.fromCharCode(byte)
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '')
}

/// The UTF-8 text of base64url data (invalid sequences become U+FFFD); throws on characters
/// outside the alphabet.
export function base64UrlToString(data: string): string {
  const standard = data.replace(/-/g, '+').replace(/_/g, '/').replace(/=+$/, '')
  const binary = atob(standard + '='.repeat((4 - (standard.length % 4)) % 4))
  const bytes = Uint8Array.from(binary, (char) => char.charCodeAt(0))
  return new TextDecoder().decode(bytes)
}
