/// The models a server offers, with their reasoning capabilities, and the choices built from them.
import { appFetch } from '../host/appFetch'
import { ANTHROPIC_HOST, hostOf, isOpenRouterHost, LLM_CONNECT_TIMEOUT_MS, normalizeModelsEndpoint, OPENROUTER_KEY_URL } from './endpoints'
import { ServiceError } from '../data/serviceError'

/// Reasoning a model supports: the efforts the server listed (null when it gave none), and whether
/// reasoning cannot be switched off.
export interface ReasoningInfo {
  efforts: string[] | null
  mandatory: boolean
}

export interface ModelInfo {
  id: string
  name: string
  reasoning: ReasoningInfo | null
}

/// A choice of a list: the value stored and the text shown.
export interface ChoiceOption {
  id: string
  label: string
}

/// Every effort with a Korean label, strongest first; the order of every effort list.
export const REASONING_EFFORT_LABELS: readonly ChoiceOption[] = [
  { id: 'max', label: '최대' },
  { id: 'xhigh', label: '매우 높음' },
  { id: 'high', label: '높음' },
  { id: 'medium', label: '보통' },
  { id: 'low', label: '낮음' },
  { id: 'minimal', label: '최소' },
  { id: 'none', label: '끔' },
]

/// The efforts of a reasoning model that lists none.
export const DEFAULT_EFFORTS: readonly string[] = ['xhigh', 'high', 'medium', 'low', 'minimal']

const BAD_KEY = 'API 키가 올바르지 않습니다'

// A model list the server refused with a status other than 401.
class ModelListStatusError extends ServiceError {
  constructor(status: number) {
    super(`모델 목록 조회 실패 (HTTP ${status})`, status)
  }
}

function modelListHeaders(endpoint: string, apiKey: string): Record<string, string> {
  if (hostOf(endpoint) === ANTHROPIC_HOST) {
    return apiKey ? { 'anthropic-version': '2023-06-01', 'x-api-key': apiKey } : { 'anthropic-version': '2023-06-01' }
  }
  return apiKey ? { Authorization: `Bearer ${apiKey}` } : {}
}

function nonEmptyText(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null
}

function reasoningOf(entry: Record<string, unknown>): ReasoningInfo | null {
  const reasoning = entry.reasoning
  if (typeof reasoning !== 'object' || reasoning === null || Array.isArray(reasoning)) return null
  const { supported_efforts: efforts, mandatory } = reasoning as Record<string, unknown>
  return {
    efforts: Array.isArray(efforts) ? efforts.filter((effort): effort is string => typeof effort === 'string') : null,
    mandatory: mandatory === true,
  }
}

/// The models of a model-list answer in the server's order; entries without an id are skipped.
export function parseModelsResponse(body: unknown): ModelInfo[] {
  const data = (body as { data?: unknown } | null)?.data
  if (!Array.isArray(data)) return []
  const models: ModelInfo[] = []
  for (const entry of data) {
    if (typeof entry !== 'object' || entry === null) continue
    const fields = entry as Record<string, unknown>
    const id = nonEmptyText(fields.id)
    if (!id) continue
    models.push({ id, name: nonEmptyText(fields.name) ?? nonEmptyText(fields.display_name) ?? id, reasoning: reasoningOf(fields) })
  }
  return models
}

async function fetchModels(endpoint: string, apiKey: string): Promise<ModelInfo[]> {
  const response = await appFetch(endpoint, { headers: modelListHeaders(endpoint, apiKey), connectTimeout: LLM_CONNECT_TIMEOUT_MS })
  if (!response.ok) {
    await response.body?.cancel()
    throw response.status === 401 ? new Error(BAD_KEY) : new ModelListStatusError(response.status)
  }
  const models = parseModelsResponse(await response.json())
  if (models.length === 0) throw new Error('사용 가능한 모델이 없습니다')
  return models
}

// OpenRouter lists every model to anyone; the key check and the account's own list make a wrong key
// fail here instead of at the first request.
async function fetchOpenRouterModels(endpoint: string, apiKey: string): Promise<ModelInfo[]> {
  const check = await appFetch(OPENROUTER_KEY_URL, { headers: { Authorization: `Bearer ${apiKey}` }, connectTimeout: LLM_CONNECT_TIMEOUT_MS })
  await check.body?.cancel()
  if (check.status === 401 || check.status === 403) throw new Error(BAD_KEY)
  try {
    return await fetchModels(`${endpoint}/user`, apiKey)
  } catch (error) {
    if (error instanceof ModelListStatusError) return fetchModels(endpoint, apiKey)
    throw error
  }
}

/// The models of the server at `address`, never an empty list. Throws an Error whose Korean message
/// the settings show as it is; a network failure passes the gateway's own error on.
export async function listServerModels(address: string, apiKey: string): Promise<ModelInfo[]> {
  const endpoint = normalizeModelsEndpoint(address)
  if (!endpoint) throw new Error('URL을 입력해주세요')
  const key = apiKey.trim()
  if (isOpenRouterHost(address) && key) return fetchOpenRouterModels(endpoint, key)
  return fetchModels(endpoint, key)
}

/// The efforts to offer for a model (none for a model without reasoning data): the labelled ones in
/// their order, without "none" when reasoning is mandatory, then unknown ones labelled by their id.
export function reasoningEffortOptions(model: ModelInfo | null | undefined): ChoiceOption[] {
  if (!model?.reasoning) return []
  const efforts = model.reasoning.efforts ?? DEFAULT_EFFORTS
  const labelled = REASONING_EFFORT_LABELS.filter(
    (option) => efforts.includes(option.id) && !(option.id === 'none' && model.reasoning!.mandatory),
  )
  const unknown = efforts.filter((effort) => !REASONING_EFFORT_LABELS.some((option) => option.id === effort))
  return [...labelled, ...unknown.map((effort) => ({ id: effort, label: effort }))]
}

/// The vendor of an id of the form vendor/model, or "".
export function vendorOfModel(modelId: string): string {
  const slash = modelId.indexOf('/')
  return slash > 0 ? modelId.slice(0, slash) : ''
}

/// The models of one vendor.
export function filterModelsByVendor(models: readonly ModelInfo[], vendorId: string): ModelInfo[] {
  return models.filter((model) => model.id.startsWith(`${vendorId}/`))
}

const VENDOR_COLLATOR = new Intl.Collator('en', { sensitivity: 'base' })

/// One choice per vendor of the models, labelled as the display names name it ("Vendor: Model"),
/// sorted by label.
export function vendorOptions(models: readonly ModelInfo[]): ChoiceOption[] {
  const options: ChoiceOption[] = []
  for (const model of models) {
    const id = vendorOfModel(model.id)
    if (!id || options.some((option) => option.id === id)) continue
    const colon = model.name.indexOf(':')
    const prefix = colon > 0 ? model.name.slice(0, colon).trim() : ''
    options.push({ id, label: prefix || id })
  }
  return options.sort((a, b) => VENDOR_COLLATOR.compare(a.label, b.label))
}
