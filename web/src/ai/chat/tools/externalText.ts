/// Text written by other people (mail, invitations, Notion pages, shared notes) as the model gets it:
/// fenced or kept to one line, so that it cannot pose as the tool's own lines.

/// One line of outside text: line breaks and runs of blanks become one blank.
export function oneLine(text: string): string {
  return text.replace(/\s+/g, ' ').trim()
}

/// The text between start and end markers named `name`; markers inside the text are defused.
export function externalBlock(name: string, text: string): string {
  const defused = text.replace(/<<</g, '<< <').replace(/>>>/g, '> >>')
  return `<<<${name} 시작>>>\n${defused}\n<<<${name} 끝>>>`
}
