import { markdown, markdownLanguage } from '@codemirror/lang-markdown'
import { Language, LanguageSupport } from '@codemirror/language'
import type { Extension } from '@codemirror/state'
import { SteppedReuseParser } from './steppedReuse'

/// The notes' markdown: GitHub-flavoured, without setext headings, so that a "---" line under
/// text is a rule here as in every rendered view. Keeps the language's list-continuing keys and
/// its paste-an-address-as-link behaviour; its parser takes the old tree in large pieces, so a
/// keystroke in a long note reparses only around the change.
export function noteMarkdown(): Extension {
  const { language, support } = markdown({ base: markdownLanguage, extensions: [{ remove: ['SetextHeading'] }] })
  return new LanguageSupport(new Language(language.data, new SteppedReuseParser(language.parser), [], language.name), support)
}
