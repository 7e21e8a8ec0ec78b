import { useLayoutEffect, useRef } from 'react'
import { markdownNodes } from './markdownToHtml'

export interface MarkdownProps {
  text: string
  className?: string
  taskLinks?: boolean
}

/// Rendered markdown in a "md-body" div, drawn before the frame is painted. Its nodes are replaced
/// only when the text or the card-link flag changes, since cards and lists re-render often.
export function Markdown({ text, className, taskLinks }: MarkdownProps) {
  const body = useRef<HTMLDivElement>(null)
  useLayoutEffect(() => {
    body.current?.replaceChildren(markdownNodes(text, { taskLinks }))
  }, [text, taskLinks])
  return <div ref={body} className={className ? `md-body ${className}` : 'md-body'} />
}
