/// A note turned into an infographic memo: generate the image, attach it to a new memo next to the
/// note and link the two, each storage stage reporting its own failure.
import { attachImage } from '../../data/attachments/attachImage'
import { noteImageFileName } from '../../data/attachments/exportNames'
import { generateNoteInfographic, type GeneratedImage, type Orientation } from './infographicImage'

export type SaveStatus = 'idle' | 'saving' | 'saved' | 'failed'

export interface ConversionOutcome {
  result: GeneratedImage | null
  saveStatus: SaveStatus
  error: string | null
}

export interface ConversionRequest {
  sourceId: number
  title: string
  content: string
  orientation: Orientation
  instructions: string
  displayWidth: number
  /// False once the user started another conversion or closed the dialog.
  isCurrent(): boolean
  onGenerated(result: GeneratedImage): void
  createMemo(sourceId: number, title: string, markdown: string): Promise<{ id: number } | null>
  linkMemo(sourceId: number, memoId: number): Promise<boolean>
}

/// The title of the memo that holds a note's infographic.
export function infographicTitle(title: string): string {
  const trimmed = title.trim()
  return trimmed ? `${trimmed} 인포그래픽` : '인포그래픽'
}

const message = (error: unknown) => (error instanceof Error ? error.message : String(error))

async function stage<T>(label: string, step: () => Promise<T>): Promise<T> {
  try {
    return await step()
  } catch (error) {
    throw new Error(`${label} ${message(error)}`)
  }
}

/// The outcome of one conversion, or null when the request stopped being current before the image came.
export async function runInfographicConversion(request: ConversionRequest): Promise<ConversionOutcome | null> {
  let result: GeneratedImage
  try {
    result = await generateNoteInfographic(request.title, request.content, request.orientation, request.instructions)
  } catch (error) {
    return request.isCurrent() ? { result: null, saveStatus: 'idle', error: `인포그래픽 변환 실패: ${message(error)}` } : null
  }
  if (!request.isCurrent()) return null
  request.onGenerated(result)
  const title = infographicTitle(request.title)
  try {
    const link = await stage('인포그래픽 이미지 첨부 실패', () => attachImage(result.blob, noteImageFileName(title), null, request.displayWidth))
    const memo = await stage('인포그래픽 메모 생성 실패', async () => {
      const created = await request.createMemo(request.sourceId, title, link)
      if (!created) throw new Error('새 메모를 만들지 못했습니다.')
      return created
    })
    await stage('메모는 생성되었지만 원본 연결에 실패했습니다.', async () => {
      if (!(await request.linkMemo(request.sourceId, memo.id))) throw new Error('연결을 저장하지 못했습니다.')
    })
    return { result, saveStatus: 'saved', error: null }
  } catch (error) {
    return { result, saveStatus: 'failed', error: message(error) }
  }
}
