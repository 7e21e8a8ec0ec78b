import { useMemo } from 'react'
import { markdownToHtml } from './markdownToHtml'

export interface MarkdownProps {
  text: string
  className?: string
  taskLinks?: boolean
}

/// Rendered markdown in a "md-body" div; the HTML is recomputed only when the text or the
/// card-link flag changes, since cards and lists re-render often.
export function Markdown({ text, className, taskLinks }: MarkdownProps) {
  const html = useMemo(() => markdownToHtml(text, { taskLinks }), [text, taskLinks])
  return <div className={className ? `md-body ${className}` : 'md-body'} dangerouslySetInnerHTML={{ __html: html }} />
}
