import { useCallback, useEffect, useState } from 'react'
import { isOpenRouterHost, isSameKeyOrigin, originOf } from '../../ai/endpoints'
import { filterModelsByVendor, listServerModels, reasoningEffortOptions, vendorOfModel, vendorOptions, type ChoiceOption, type ModelInfo } from '../../ai/models'
import { ownProfileSettings, PROFILE_KEYS, profileResetKeys, type AiProfile, type BuiltinConnection } from '../../ai/profiles'
import { api } from '../../data/api'
import { onSettingsChanged } from '../../data/settings/settingsEvents'
import { errorText } from '../../data/errorText'
import { builtinProfileConn } from '../../integrations/company/builtinAi'
import { useSavedFlag } from '../kit/useSavedFlag'

/// The connection the panel shows as the current one.
export interface ShownConnection {
  url: string
  model: string
  reasoning: string
}

export interface AiSettingsForm {
  url: string
  typedKey: string
  savedKey: string
  /// True when the saved key belongs to the origin in the URL field, so connecting sends it unasked.
  savedKeyFits: boolean
  model: string
  /// The chosen effort; "" is the model's default.
  reasoning: string
  vendor: string
  /// Null until connected.
  models: ModelInfo[] | null
  current: ShownConnection | null
  builtin: BuiltinConnection | null
  connecting: boolean
  saving: boolean
  saved: boolean
  error: string
  usingBuiltin: boolean
  effectiveUrl: string
  /// The chat model the built-in server picks; "" when the user picks.
  serverModel: string
  vendorChoices: ChoiceOption[]
  shownModels: ModelInfo[]
  reasoningChoices: ChoiceOption[]
  setUrl(text: string): void
  setTypedKey(text: string): void
  setModel(id: string): void
  setReasoning(id: string): void
  chooseVendor(id: string): void
  connect(): Promise<void>
  save(): Promise<void>
  reset(): Promise<void>
}

function reuseQuestion(savedFor: string, target: string): string {
  const from = originOf(savedFor) || '다른 서버'
  return `저장된 API 키는 ${from} 에 쓰던 키입니다. ${originOf(target) || target.trim()} 에도 보낼까요? 취소하면 이 서버에는 키를 쓰지 않습니다.`
}

function firstModelOf(models: readonly ModelInfo[], selected: string): string {
  return models.some((model) => model.id === selected) ? selected : (models[0]?.id ?? '')
}

/// The state of one profile's AI settings: read on opening and whenever settings change elsewhere;
/// nothing is written before the user saves or resets.
export function useAiSettingsForm(profile: AiProfile, resetQuestion: string): AiSettingsForm {
  const keys = PROFILE_KEYS[profile]
  const [url, setUrl] = useState('')
  const [typedKey, setTypedKey] = useState('')
  const [savedKey, setSavedKey] = useState('')
  // The address the saved key was stored with: the key goes unasked to that origin only.
  const [savedUrl, setSavedUrl] = useState('')
  // The other origin the user let the saved key go to, once asked.
  const [reuseOrigin, setReuseOrigin] = useState('')
  const [model, setModel] = useState('')
  const [reasoning, setReasoning] = useState('')
  const [vendor, setVendor] = useState('')
  const [models, setModels] = useState<ModelInfo[] | null>(null)
  const [current, setCurrent] = useState<ShownConnection | null>(null)
  const [builtin, setBuiltin] = useState<BuiltinConnection | null>(null)
  const [connecting, setConnecting] = useState(false)
  const [saving, setSaving] = useState(false)
  const [saved, showSaved] = useSavedFlag()
  const [error, setError] = useState('')

  const load = useCallback(async () => {
    const settings = await api.getAppSettings()
    const own = ownProfileSettings(settings, profile)
    const conn = builtinProfileConn(settings, profile)
    setUrl(own.url)
    setSavedUrl(own.url)
    setSavedKey(own.apiKey)
    setModel(own.model)
    setReasoning(own.reasoning)
    setVendor(vendorOfModel(own.model))
    setBuiltin(conn)
    setCurrent(own.model && (own.url || conn) ? { url: own.url, model: own.model, reasoning: own.reasoning } : null)
  }, [profile])

  useEffect(() => {
    let open = true
    const reload = () => load().catch((failure: unknown) => open && setError(errorText(failure)))
    void reload()
    const stop = onSettingsChanged(reload)
    return () => {
      open = false
      stop()
    }
  }, [load])

  const usingBuiltin = builtin !== null && !url.trim()
  const effectiveUrl = usingBuiltin ? builtin.url : url.trim()
  const serverModel = profile === 'chat' && usingBuiltin ? (builtin.model ?? '') : ''
  const vendorChoices = models && isOpenRouterHost(effectiveUrl) ? vendorOptions(models) : []
  const shownModels = models === null ? [] : vendorChoices.length > 0 ? filterModelsByVendor(models, vendor) : models
  const reasoningChoices = reasoningEffortOptions(models?.find((entry) => entry.id === model))
  const chosenReasoning = reasoningChoices.some((option) => option.id === reasoning) ? reasoning : ''

  const savedKeyFits = savedKey !== '' && isSameKeyOrigin(savedUrl, url)

  /// The key for the user's own server: the typed one, else the saved one when it belongs to that
  /// origin or the user lets it go there; otherwise none.
  function ownKeyFor(target: string): string {
    const typed = typedKey.trim()
    if (typed || !savedKey) return typed
    const origin = originOf(target)
    if (isSameKeyOrigin(savedUrl, target) || (origin !== '' && origin === reuseOrigin)) return savedKey
    if (!window.confirm(reuseQuestion(savedUrl, target))) return ''
    setReuseOrigin(origin)
    return savedKey
  }

  async function connect() {
    const key = usingBuiltin ? builtin.key : ownKeyFor(effectiveUrl)
    setConnecting(true)
    setError('')
    try {
      const list = await listServerModels(effectiveUrl, key)
      setModels(list)
      const vendors = isOpenRouterHost(effectiveUrl) ? vendorOptions(list) : []
      let shown = list
      if (vendors.length > 0) {
        const has = (id: string) => vendors.some((option) => option.id === id)
        const chosen = has(vendor) ? vendor : has(vendorOfModel(model)) ? vendorOfModel(model) : vendors[0].id
        setVendor(chosen)
        shown = filterModelsByVendor(list, chosen)
      }
      setModel(firstModelOf(shown, model))
    } catch (failure) {
      setError(errorText(failure))
    } finally {
      setConnecting(false)
    }
  }

  // Built-in AI names the server; its models are listed without a click.
  const autoConnect = usingBuiltin && !serverModel && models === null && !connecting && !error
  useEffect(() => {
    if (autoConnect) void connect()
  }, [autoConnect])

  function chooseVendor(id: string) {
    setVendor(id)
    setModel(firstModelOf(filterModelsByVendor(models ?? [], id), model))
  }

  async function save() {
    const values: Record<string, string> = usingBuiltin
      ? { [keys.model]: model }
      : { [keys.url]: url.trim(), [keys.model]: model, [keys.key]: ownKeyFor(url) }
    // Without a model list the effort choices are unknown, so the stored effort stays.
    if (models !== null) values[keys.reasoning] = chosenReasoning
    setSaving(true)
    setError('')
    try {
      const settings = await api.updateAppSettings(values)
      if (!usingBuiltin) {
        setSavedUrl(url.trim())
        setSavedKey(settings[keys.key] ?? '')
        setTypedKey('')
      }
      setCurrent({ url: url.trim(), model, reasoning: models !== null ? chosenReasoning : reasoning })
      showSaved()
    } catch (failure) {
      setError(errorText(failure))
    } finally {
      setSaving(false)
    }
  }

  async function reset() {
    if (!window.confirm(resetQuestion)) return
    setSaving(true)
    setError('')
    try {
      await api.updateAppSettings(Object.fromEntries(profileResetKeys(profile).map((key) => [key, ''])))
      setUrl('')
      setTypedKey('')
      setSavedUrl('')
      setSavedKey('')
      setModel('')
      setReasoning('')
      setVendor('')
      setModels(null)
      setCurrent(null)
    } catch (failure) {
      setError(errorText(failure))
    } finally {
      setSaving(false)
    }
  }

  return {
    url,
    typedKey,
    savedKey,
    savedKeyFits,
    model,
    reasoning: chosenReasoning,
    vendor,
    models,
    current,
    builtin,
    connecting,
    saving,
    saved,
    error,
    usingBuiltin,
    effectiveUrl,
    serverModel,
    vendorChoices,
    shownModels,
    reasoningChoices,
    setUrl,
    setTypedKey,
    setModel,
    setReasoning,
    chooseVendor,
    connect,
    save,
    reset,
  }
}
