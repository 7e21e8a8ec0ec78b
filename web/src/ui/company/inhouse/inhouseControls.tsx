/// Small controls of the in-house request views.

/// A labelled radio button with a drawn mark.
export function FancyRadio({ label, checked, disabled, onSelect }: { label: string; checked: boolean; disabled?: boolean; onSelect(): void }) {
  return (
    <label className={checked ? 'qor-req-radio-fancy checked' : 'qor-req-radio-fancy'}>
      <input type="radio" checked={checked} disabled={disabled} onChange={onSelect} />
      <span className="qor-req-radio-mark" aria-hidden="true" />
      {label}
    </label>
  )
}

export function NotifyCheck({ label, checked, disabled, onChange }: { label: string; checked: boolean; disabled?: boolean; onChange(checked: boolean): void }) {
  return (
    <label className="qor-req-radio">
      <input type="checkbox" checked={checked} disabled={disabled} onChange={(event) => onChange(event.target.checked)} />
      {label}
    </label>
  )
}

/// "12.3 KB" for a size above 0 bytes, else "".
export function sizeLabel(bytes: number): string {
  return bytes > 0 ? `${(bytes / 1024).toFixed(1)} KB` : ''
}

/// An employee number as the employee's name, else the number, else "?".
export function displayName(names: ReadonlyMap<string, string>, sabun: string): string {
  return names.get(sabun) || sabun || '?'
}
