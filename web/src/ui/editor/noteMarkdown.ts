import { markdown, markdownLanguage } from '@codemirror/lang-markdown'
import type { Extension } from '@codemirror/state'

/// The notes' markdown: GitHub-flavoured, without setext headings, so that a "---" line under
/// text is a rule here as in every rendered view. Keeps the language's list-continuing keys and
/// its paste-an-address-as-link behaviour.
export function noteMarkdown(): Extension {
  return markdown({ base: markdownLanguage, extensions: [{ remove: ['SetextHeading'] }] })
}
