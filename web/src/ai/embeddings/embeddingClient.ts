/// OpenAI's embeddings service: texts in, vectors out, ten texts a request.
import { appFetch } from '../../host/appFetch'
import { LLM_CONNECT_TIMEOUT_MS, OPENAI_HOST } from '../endpoints'
import { missingOpenAiKeyMessage, resolveOpenAiKey } from '../openAiKey'
import { ServiceError } from '../../data/serviceError'

export const EMBEDDING_MODEL = 'text-embedding-3-large'
export const DIMENSIONS = 3072
export const BATCH_SIZE = 10

const EMBEDDINGS_URL = `https://${OPENAI_HOST}/v1/embeddings`

/// A failure to embed: no key, or an error answer of the service. The message is the user's to read.
export class EmbeddingError extends ServiceError {
  override name = 'EmbeddingError'
}

async function embeddingKey(): Promise<string> {
  const key = await resolveOpenAiKey()
  if (key) return key
  throw new EmbeddingError(missingOpenAiKeyMessage())
}

/// The vectors of the texts, in their order; throws `EmbeddingError` without a key or on an error answer.
export async function generateEmbeddings(texts: string[]): Promise<Float32Array[]> {
  if (texts.length === 0) return []
  const key = await embeddingKey()
  const vectors: Float32Array[] = []
  for (let start = 0; start < texts.length; start += BATCH_SIZE) {
    const response = await appFetch(EMBEDDINGS_URL, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${key}` },
      body: JSON.stringify({ model: EMBEDDING_MODEL, input: texts.slice(start, start + BATCH_SIZE), dimensions: DIMENSIONS }),
      connectTimeout: LLM_CONNECT_TIMEOUT_MS,
    })
    if (!response.ok) throw new EmbeddingError(`OpenAI API error: ${response.status}`)
    const answer = (await response.json()) as { data?: { embedding?: unknown }[] }
    for (const entry of answer.data ?? []) {
      if (!Array.isArray(entry.embedding)) throw new EmbeddingError('OpenAI API error: 응답에 벡터가 없습니다')
      vectors.push(Float32Array.from(entry.embedding as number[]))
    }
  }
  // A short answer would pair later chunks with the wrong vectors.
  if (vectors.length !== texts.length) throw new EmbeddingError('OpenAI API error: 응답의 벡터 수가 맞지 않습니다')
  return vectors
}
