/// The attachment store as the card editor uses it, behind one import.

// FIXME: Re-export attachImage, isSupportedImage and deleteAttachmentIfUnreferenced from the page's
// attachment store once it lands; until then uploads fail with the usual message.
export async function attachImage(_file: Blob, _name: string, _itemId: number | null, _maxWidth?: number): Promise<string> {
  throw new Error('이미지 첨부에 실패했습니다')
}

export function isSupportedImage(_type: string): boolean {
  return false
}

export async function deleteAttachmentIfUnreferenced(
  _address: string,
  _options: { currentText?: string; excludeItemId?: number },
): Promise<boolean> {
  return false
}
