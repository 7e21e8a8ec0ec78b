/// The OpenAI key of embeddings and image generation: the user's own, else the built-in bundle's
/// while built-in AI is active.
import { getAppSettings } from '../data/settings/settingsStore'
import { hasBuiltinAi, resolveEmbeddingApiKey } from './builtin/builtinAi'

/// The key, or "" when there is none.
export async function resolveOpenAiKey(): Promise<string> {
  return resolveEmbeddingApiKey(await getAppSettings())
}

/// What the user is told when no key is there.
export function missingOpenAiKeyMessage(): string {
  return hasBuiltinAi()
    ? 'AI 기능이 비활성 상태입니다. 설정(⚙) > AI 설정에서 활성화하거나 OpenAI API 키를 입력하세요.'
    : 'OpenAI API 키가 설정되지 않았습니다. 설정(⚙)에서 입력하세요.'
}
