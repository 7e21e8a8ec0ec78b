import { useLayoutEffect, useRef, type Ref, type TextareaHTMLAttributes } from 'react'

export interface GrowingTextareaProps extends TextareaHTMLAttributes<HTMLTextAreaElement> {
  value: string
  ref?: Ref<HTMLTextAreaElement>
}

/// A text area of one row (unless given) whose height follows its content.
export function GrowingTextarea({ value, rows = 1, ref, ...rest }: GrowingTextareaProps) {
  const own = useRef<HTMLTextAreaElement | null>(null)
  useLayoutEffect(() => {
    const area = own.current
    if (!area) return
    area.style.height = 'auto'
    area.style.height = `${area.scrollHeight}px`
  }, [value])
  const attach = (area: HTMLTextAreaElement | null) => {
    own.current = area
    if (typeof ref === 'function') ref(area)
    else if (ref) ref.current = area
  }
  return <textarea {...rest} ref={attach} rows={rows} value={value} />
}
