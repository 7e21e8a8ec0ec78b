/// The stored form of an image's AI description: a JSON object with the description and the text
/// visible in the image; older rows hold plain text, read as a description alone.

export interface ImageAnalysis {
  description: string
  text: string
}

const DESC_KEYS = ['이미지설명', 'description', 'imageDescription', 'image_description', 'caption']
const TEXT_KEYS = ['이미지텍스트', 'text', 'imageText', 'image_text', 'ocr', 'ocrText']

function asObject(text: string): Record<string, unknown> | null {
  try {
    const value: unknown = JSON.parse(text)
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null
  } catch {
    return null
  }
}

/// The JSON object in the text: whole, inside one code fence, or from the first "{" to the last "}".
function extractJsonObject(text: string): Record<string, unknown> | null {
  const unfenced = text.replace(/^```(?:json)?\s*/i, '').replace(/\s*```$/, '')
  const whole = asObject(unfenced)
  if (whole) return whole
  const open = unfenced.indexOf('{')
  const close = unfenced.lastIndexOf('}')
  return open >= 0 && close > open ? asObject(unfenced.slice(open, close + 1)) : null
}

function firstValue(object: Record<string, unknown>, keys: string[]): string {
  const key = keys.find((name) => name in object)
  const value = key === undefined ? null : object[key]
  return value === null || value === undefined ? '' : String(value)
}

/// The two parts of a stored description; plain text reads as a description without visible text.
export function parseImageAnalysis(stored: string | null | undefined): ImageAnalysis {
  const text = (stored ?? '').trim()
  if (!text) return { description: '', text: '' }
  const object = extractJsonObject(text)
  if (object && [...DESC_KEYS, ...TEXT_KEYS].some((key) => key in object)) {
    return { description: firstValue(object, DESC_KEYS), text: firstValue(object, TEXT_KEYS) }
  }
  return { description: text, text: '' }
}

/// True when the text holds a JSON object with a recognised key: a structured analysis, not an older
/// plain-text description.
export function isStructuredImageAnalysis(text: string | null | undefined): boolean {
  const object = extractJsonObject((text ?? '').trim())
  return object !== null && [...DESC_KEYS, ...TEXT_KEYS].some((key) => key in object)
}

/// The stored form: both parts trimmed, description first.
export function serializeImageAnalysis(analysis: ImageAnalysis): string {
  return JSON.stringify({ 이미지설명: analysis.description.trim(), 이미지텍스트: analysis.text.trim() })
}

/// The non-empty parts of the stored description, joined by a line break: what searches and prompts read.
export function imageAnalysisSearchText(stored: string | null | undefined): string {
  const { description, text } = parseImageAnalysis(stored)
  return [description.trim(), text.trim()].filter(Boolean).join('\n')
}
