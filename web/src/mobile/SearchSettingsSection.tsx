/// The phone's web-search group: the keyword sensitivity and the two API keys of the desktop's
/// group, without its keyword range.
import { useState } from 'react'
import { ApiKeyActions, ApiKeyRows, SensitivityRow } from '../ui/settings/ApiKeyFields'
import { useApiKeyForm } from '../ui/settings/useApiKeyForm'

export function SearchSettingsSection({ onError }: { onError(error: unknown): void }) {
  const [builtinActive, setBuiltinActive] = useState(false)
  const form = useApiKeyForm(onError, setBuiltinActive, { withRange: false })
  return (
    <>
      <SensitivityRow form={form} />
      <ApiKeyRows form={form} builtinActive={builtinActive} />
      <ApiKeyActions form={form} />
    </>
  )
}
