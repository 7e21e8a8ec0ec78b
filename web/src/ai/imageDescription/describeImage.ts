/// One image analysed by the utility model: a short Korean description of the scene and the text
/// visible in it, asked once more with a stricter prompt when the answer is not the JSON asked for.
import { isStructuredImageAnalysis, parseImageAnalysis, type ImageAnalysis } from '../../data/attachments/imageAnalysis'
import { chatCompletion } from '../llmClient'

export const DESCRIBE_FAILED = '설명을 생성하지 못했습니다'

export const DESCRIBE_IMAGE_SYSTEM = [
  '너는 메모 앱의 이미지 분석기다. 반드시 JSON 객체 하나만 출력한다: {"이미지설명":"...","이미지텍스트":"..."}',
  '이미지설명: 장면을 한국어 2~3문장으로 설명하되 제품명, 브랜드, 화면, 주제 같은 핵심 명사를 빠뜨리지 마라.',
  '이미지텍스트: 이미지에 보이는 글자를 오탈자 교정·의역·요약 없이 원형 그대로 옮기고 줄바꿈을 유지하라. 글자가 없으면 ""로 둔다.',
].join('\n')

const STRICT_LINE = '설명이나 다른 말 없이 JSON 객체 하나만 출력하라.'
const USER_TEXT = '이 이미지를 분석해 JSON으로 응답해라.'

async function ask(system: string, dataUri: string): Promise<ImageAnalysis | null> {
  const answer = await chatCompletion(
    [
      { role: 'system', content: system },
      { role: 'user', content: [{ type: 'image_url', image_url: { url: dataUri } }, { type: 'text', text: USER_TEXT }] },
    ],
    { profile: 'utility', maxTokens: 1500, temperature: 0.1 },
  )
  if (!isStructuredImageAnalysis(answer)) return null
  const analysis = parseImageAnalysis(answer)
  return analysis.description.trim() || analysis.text.trim() ? analysis : null
}

/// The analysis of the image; throws "설명을 생성하지 못했습니다" when neither answer holds one.
export async function describeImage(dataUri: string): Promise<ImageAnalysis> {
  const analysis = (await ask(DESCRIBE_IMAGE_SYSTEM, dataUri)) ?? (await ask(`${DESCRIBE_IMAGE_SYSTEM}\n${STRICT_LINE}`, dataUri))
  if (!analysis) throw new Error(DESCRIBE_FAILED)
  return analysis
}
