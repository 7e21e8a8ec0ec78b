/// The fields, error box and button of the company login, inside the caller's form.
import type { RefObject } from 'react'
import type { CompanyLoginForm } from './useCompanyLoginForm'
import './company.css'

interface AccountFieldProps {
  label: string
  field: RefObject<HTMLInputElement | null>
  value: string
  disabled: boolean
  autoComplete: string
  onChange(value: string): void
}

/// A text field of the account, typed as it is: no correction, no capitals.
function AccountField({ label, field, value, disabled, autoComplete, onChange }: AccountFieldProps) {
  return (
    <label className="login-field">
      <span>{label}</span>
      <input
        ref={field}
        type="text"
        value={value}
        disabled={disabled}
        autoComplete={autoComplete}
        autoCorrect="off"
        autoCapitalize="off"
        spellCheck={false}
        onChange={(event) => onChange(event.target.value)}
      />
    </label>
  )
}

/// What the fields offer the browser's or the phone's password manager.
export interface LoginAutoComplete {
  company: string
  id: string
  password: string
}

const NO_AUTOCOMPLETE: LoginAutoComplete = { company: 'off', id: 'off', password: 'off' }

export function LoginFields({ form, autoComplete = NO_AUTOCOMPLETE }: { form: CompanyLoginForm; autoComplete?: LoginAutoComplete }) {
  return (
    <>
      <AccountField
        label="회사아이디"
        field={form.fields.company}
        value={form.companyId}
        disabled={form.busy}
        autoComplete={autoComplete.company}
        onChange={form.setCompanyId}
      />
      <AccountField label="아이디" field={form.fields.id} value={form.loginId} disabled={form.busy} autoComplete={autoComplete.id} onChange={form.setLoginId} />
      <label className="login-field">
        <span>패스워드</span>
        <input
          ref={form.fields.password}
          type="password"
          value={form.password}
          disabled={form.busy}
          autoComplete={autoComplete.password}
          onChange={(event) => form.setPassword(event.target.value)}
        />
      </label>
      {form.error && <div className="login-modal-error">{form.error}</div>}
      <button type="submit" className="task-settings-save login-submit" disabled={!form.canSubmit}>
        {form.busy ? '로그인 중...' : '로그인'}
      </button>
    </>
  )
}
