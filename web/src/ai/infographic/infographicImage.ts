/// One infographic image of a note from OpenAI's image generation, in the orientation the user chose.
import { fromBase64 } from '../../data/base64'
import { appFetch } from '../../host/appFetch'
import { LLM_CONNECT_TIMEOUT_MS, OPENAI_HOST } from '../endpoints'
import { missingOpenAiKeyMessage, resolveOpenAiKey } from '../openAiKey'
import { DEFAULT_IMAGE_INSTRUCTIONS } from './infographicInstructions'

export const IMAGE_MODEL = 'gpt-image-2'
const IMAGES_URL = `https://${OPENAI_HOST}/v1/images/generations`

export type Orientation = 'auto' | 'landscape' | 'portrait'

export const ORIENTATION_SIZE: Readonly<Record<Orientation, string>> = { auto: 'auto', landscape: '1536x1024', portrait: '1024x1536' }

export const ORIENTATION_HINT: Readonly<Record<Orientation, string>> = {
  auto: '',
  landscape: '가로형(와이드) 캔버스다. 섹션을 좌우로 나란히 배치하는 가로 레이아웃으로 구성하라.',
  portrait: '세로형 캔버스다. 섹션을 위에서 아래로 흐르는 세로 레이아웃으로 구성하라.',
}

export interface GeneratedImage {
  base64: string
  blob: Blob
}

/// The prompt: the instructions, the layout hint and the note between its markers, blank parts left out.
export function infographicPrompt(title: string, body: string, orientation: Orientation, instructions: string): string {
  return [
    instructions,
    ORIENTATION_HINT[orientation],
    '--- 메모 원문 시작 ---',
    title ? `제목: ${title}` : '',
    `본문:\n${body}`,
    '--- 메모 원문 끝 ---',
  ]
    .filter((line) => line.trim() !== '')
    .join('\n')
}

/// The generated PNG; throws without a key, for an error status and for an answer without an image.
export async function generateNoteInfographic(
  title: string,
  body: string,
  orientation: Orientation = 'auto',
  instructions: string = DEFAULT_IMAGE_INSTRUCTIONS,
): Promise<GeneratedImage> {
  const key = await resolveOpenAiKey()
  if (!key) throw new Error(missingOpenAiKeyMessage())
  const response = await appFetch(IMAGES_URL, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${key}` },
    body: JSON.stringify({
      model: IMAGE_MODEL,
      prompt: infographicPrompt(title, body, orientation, instructions),
      quality: 'high',
      size: ORIENTATION_SIZE[orientation],
    }),
    connectTimeout: LLM_CONNECT_TIMEOUT_MS,
  })
  if (!response.ok) {
    await response.body?.cancel()
    throw new Error(`인포그래픽 변환 API error ${response.status}`)
  }
  const answer = (await response.json()) as { data?: { b64_json?: unknown }[] }
  const base64 = answer.data?.[0]?.b64_json
  if (typeof base64 !== 'string' || !base64) throw new Error('인포그래픽 변환 응답에 이미지가 없습니다')
  return { base64, blob: new Blob([fromBase64(base64)], { type: 'image/png' }) }
}
