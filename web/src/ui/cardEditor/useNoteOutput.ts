/// The note as a PNG image and on paper: the title and body rendered into an area of their own,
/// captured or printed on the next frame, and the area removed afterwards.
import { noteImageFileName } from '../../data/attachments/exportNames'
import { captureElementPng } from '../imageExport/captureElementPng'
import { writeBlobToUserPath } from '../imageExport/saveImageFile'
import { errorMessage, type EditorAccess } from './editorAccess'
import { nextFrame, renderNoteArea } from './noteSnapshot'

export function useNoteOutput(access: EditorAccess) {
  const saveImage = async () => {
    const title = access.title().trim()
    const area = renderNoteArea('note-shot-area', title, access.body())
    try {
      await nextFrame()
      // An editor closed before the capture abandons it.
      if (!access.alive()) return
      const png = await captureElementPng(area)
      await writeBlobToUserPath(png, noteImageFileName(title), 'PNG 이미지')
    } catch (error) {
      access.showError(`이미지 저장 실패: ${errorMessage(error)}`)
    } finally {
      area.remove()
    }
  }

  const print = async () => {
    const area = renderNoteArea('note-print-area', access.title().trim(), access.body())
    try {
      await nextFrame()
      if (access.alive()) window.print()
    } finally {
      area.remove()
    }
  }

  return { saveImage, print }
}
