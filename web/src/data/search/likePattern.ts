/// The text with "\", "%" and "_" escaped by "\", for LIKE ... ESCAPE '\' so that they match literally.
export function escapeLike(text: string): string {
  return text.replace(/[\\%_]/g, '\\$&')
}
