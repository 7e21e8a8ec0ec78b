import { useLayoutEffect, useRef } from 'react'
import { markdownNodes } from './markdownToHtml'

export interface MarkdownProps {
  text: string
  className?: string
  taskLinks?: boolean
  /// For a holder whose white space collapses: the line breaks between blocks are left out.
  compact?: boolean
}

/// Rendered markdown in a "md-body" div, drawn before the frame is painted. Its nodes are replaced
/// only when the text or a flag changes, since cards and lists re-render often.
export function Markdown({ text, className, taskLinks, compact }: MarkdownProps) {
  const body = useRef<HTMLDivElement>(null)
  useLayoutEffect(() => {
    body.current?.replaceChildren(markdownNodes(text, { taskLinks, compact }))
  }, [text, taskLinks, compact])
  return <div ref={body} className={className ? `md-body ${className}` : 'md-body'} />
}
