/// A board or request text: HTML sanitised, anything else as plain text with its line breaks.
import DOMPurify from 'dompurify'
import { useMemo } from 'react'
import { looksLikeHtml } from '../../integrations/company/reqBoard'

export function BoardText({ text, className }: { text: string; className?: string }) {
  const html = useMemo(() => (looksLikeHtml(text) ? DOMPurify.sanitize(text) : null), [text])
  const classes = (base: string) => (className ? `${base} ${className}` : base)
  if (html !== null) return <div className={classes('md-body')} dangerouslySetInnerHTML={{ __html: html }} />
  return <div className={classes('md-body qor-report-plain')}>{text}</div>
}
