/// One labelled text row of a settings panel, without automatic capitals or correction; Enter (outside
/// an IME composition) calls `onEnter`.
export function SettingsTextField({
  id,
  label,
  value,
  password = false,
  onChange,
  onEnter,
}: {
  id: string
  label: string
  value: string
  password?: boolean
  onChange(value: string): void
  onEnter?(): void
}) {
  return (
    <div className="task-settings-row">
      <label htmlFor={id}>{label}</label>
      <input
        id={id}
        type={password ? 'password' : 'text'}
        autoCapitalize="off"
        autoCorrect="off"
        autoComplete="off"
        spellCheck={false}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && !event.nativeEvent.isComposing) onEnter?.()
        }}
      />
    </div>
  )
}
