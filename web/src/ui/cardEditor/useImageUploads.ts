/// Image uploads into a memo, one at a time, each behind a placeholder that the stored image's
/// link replaces, or that goes again when the upload fails.
import { useRef, type RefObject } from 'react'
import { attachImage } from '../../data/attachments/attachImage'
import { errorText } from '../../data/errorText'
import type { MarkdownEditorHandle } from '../editor/MarkdownEditor'
import { ATTACH_IMG_W } from './editorGeometry'
import { appendBlock, removePlaceholder, uploadPlaceholder } from './imagePlaceholders'

export const UPLOAD_FAILED = '이미지 첨부에 실패했습니다'

export interface ImageUploadDeps {
  itemId: number
  /// Where the placeholder goes in; without one it goes to the end of the content.
  editor: RefObject<Pick<MarkdownEditorHandle, 'insertAtCursor'> | null>
  /// The display copy's width; the editor's attachment width when not given.
  maxWidth?: number
  content(): string
  setContent(next: string): void
  showError(message: string): void
}

export interface ImageUploads {
  upload(files: File[]): void
  /// Resolves once every upload asked for so far has finished.
  settled(): Promise<void>
  running(): boolean
}

export function useImageUploads(deps: ImageUploadDeps): ImageUploads {
  const latest = useRef(deps)
  latest.current = deps
  const queue = useRef<Promise<void>>(Promise.resolve())
  const count = useRef(0)

  const uploadOne = async (file: File) => {
    const { itemId, editor, content, setContent, maxWidth = ATTACH_IMG_W } = latest.current
    const placeholder = uploadPlaceholder()
    // Without the editor (it left the screen meanwhile) the placeholder goes to the end.
    if (editor.current) editor.current.insertAtCursor(placeholder)
    else setContent(appendBlock(content(), placeholder))
    try {
      const link = await attachImage(file, file.name, itemId, maxWidth)
      const now = latest.current.content()
      // Another writer's text may have replaced the placeholder; the image stays in the memo.
      latest.current.setContent(now.includes(placeholder) ? now.replace(placeholder, link) : appendBlock(now, link))
    } catch (error) {
      latest.current.setContent(removePlaceholder(latest.current.content(), placeholder))
      latest.current.showError(errorText(error) || UPLOAD_FAILED)
    }
  }

  return {
    upload(files) {
      for (const file of files) {
        count.current += 1
        queue.current = queue.current.then(() => uploadOne(file)).finally(() => {
          count.current -= 1
        })
      }
    },
    settled: () => queue.current,
    running: () => count.current > 0,
  }
}
