import { describe, expect, it } from 'vitest'
import { updateAppSettings } from '../data/settings/settingsStore'
import { useTestKit } from '../data/testing/testKit'
import { getSttStartConfig, isSttConfigured, LIVE_RT_MODEL, TURN_RT_MODEL } from './sttConfig'

useTestKit()

describe('getSttStartConfig', () => {
  it.each<[string, Record<string, string>, { apiKey: string; model: string }]>([
    ['the defaults: no key, turn', {}, { apiKey: '', model: TURN_RT_MODEL }],
    ['the search key first, trimmed', { task_openai_api_key: ' sk-search ', stt_api_key: 'sk-own', stt_mode: 'live' }, { apiKey: 'sk-search', model: LIVE_RT_MODEL }],
    ['the own key when the search key is not used', { task_openai_api_key: 'sk-search', stt_use_search_key: '0', stt_api_key: ' sk-own ' }, { apiKey: 'sk-own', model: TURN_RT_MODEL }],
    ['the own key when the search key is empty', { stt_api_key: 'sk-own', stt_mode: 'something' }, { apiKey: 'sk-own', model: TURN_RT_MODEL }],
  ])('%s', async (_name, settings, expected) => {
    await updateAppSettings(settings)
    expect(await getSttStartConfig()).toMatchObject(expected)
    expect(await isSttConfigured()).toBe(expected.apiKey !== '')
  })
})
