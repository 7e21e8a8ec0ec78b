import { useLayoutEffect, useRef, type TextareaHTMLAttributes } from 'react'

/// A text area of one row (unless given) whose height follows its content after every change.
export function GrowingTextarea({ rows = 1, value, ...rest }: TextareaHTMLAttributes<HTMLTextAreaElement> & { value: string }) {
  const area = useRef<HTMLTextAreaElement>(null)
  useLayoutEffect(() => {
    const element = area.current
    if (!element) return
    // Reset first, so the scroll height measures the content and not the previous height.
    element.style.height = 'auto'
    element.style.height = `${element.scrollHeight}px`
  }, [value])
  return <textarea ref={area} rows={rows} value={value} {...rest} />
}
