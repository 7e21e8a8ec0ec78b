/// Chapters of the manual cut into named sections, for the catalogue, the excerpts and the search.
import { ACTIVE_MANUAL_CHAPTERS, type ManualChapter } from './manualChapters'

/// A chapter longer than this is handled by sections; a shorter one is always given whole.
export const SECTION_SPLIT_THRESHOLD = 4_000
/// A "## " section longer than this is divided at its "### " headings.
export const SUB_SPLIT_THRESHOLD = 3_000

export interface HeadingBlock {
  title: string
  text: string
}

export interface SplitText {
  /// The text before the first heading.
  head: string
  blocks: HeadingBlock[]
}

export interface ManualSection {
  /// The heading, "A > B" for a sub-section, with " (2)" and so on for a repeated heading.
  name: string
  text: string
}

export interface ChapterSections {
  preamble: string
  sections: ManualSection[]
}

const FENCE = '```'

/// Splits the text at lines beginning with `prefix` ("## "); lines inside code fences never split.
/// Each block holds its heading line; titles are trimmed, so CR LF line ends do no harm.
export function splitAtHeading(text: string, prefix: string): SplitText {
  const head: string[] = []
  const blocks: { title: string; lines: string[] }[] = []
  let inFence = false
  for (const line of text.split('\n')) {
    if (line.trimStart().startsWith(FENCE)) inFence = !inFence
    else if (!inFence && line.startsWith(prefix)) blocks.push({ title: line.slice(prefix.length).trim(), lines: [] })
    const current = blocks.at(-1)
    ;(current ? current.lines : head).push(line)
  }
  return {
    head: head.join('\n').trim(),
    blocks: blocks.map((block) => ({ title: block.title, text: block.lines.join('\n').trim() })),
  }
}

function numberRepeats(sections: ManualSection[]): ManualSection[] {
  const seen = new Map<string, number>()
  return sections.map((section) => {
    const count = (seen.get(section.name) ?? 0) + 1
    seen.set(section.name, count)
    return count === 1 ? section : { ...section, name: `${section.name} (${count})` }
  })
}

const parsed = new WeakMap<ManualChapter, ChapterSections>()

/// The chapter's preamble and sections; a long section with "### " headings gives a section for its
/// own head and one per sub-heading. Kept per chapter object, so each chapter is parsed once.
export function parseSections(chapter: ManualChapter): ChapterSections {
  const known = parsed.get(chapter)
  if (known) return known
  const { head, blocks } = splitAtHeading(chapter.text, '## ')
  const sections: ManualSection[] = []
  for (const block of blocks) {
    const sub = block.text.length > SUB_SPLIT_THRESHOLD ? splitAtHeading(block.text, '### ') : null
    if (!sub || sub.blocks.length === 0) {
      sections.push({ name: block.title, text: block.text })
      continue
    }
    sections.push({ name: block.title, text: sub.head })
    for (const part of sub.blocks) sections.push({ name: `${block.title} > ${part.title}`, text: part.text })
  }
  const result = { preamble: head, sections: numberRepeats(sections) }
  parsed.set(chapter, result)
  return result
}

/// Whether the chapter is long enough to be read by sections.
export function isSplitChapter(chapter: ManualChapter): boolean {
  return chapter.text.length > SECTION_SPLIT_THRESHOLD && parseSections(chapter).sections.length > 0
}

/// A section name as compared: NFC, lower case, " > " between segments, single spaces.
export function normSectionName(name: string): string {
  return name
    .normalize('NFC')
    .toLowerCase()
    .replace(/\s*>\s*/g, ' > ')
    .replace(/\s+/g, ' ')
    .trim()
}

/// The sections that the requested names select, in the chapter's order: an equal name, a section
/// below a requested one ("A" selects "A > B"), or a sub-section by its own title alone.
export function matchSections(sections: readonly ManualSection[], requested: readonly string[]): ManualSection[] {
  const wanted = requested.map(normSectionName).filter(Boolean)
  return sections.filter((section) => {
    const name = normSectionName(section.name)
    return wanted.some(
      (want) => name === want || name.startsWith(`${want} > `) || (!want.includes(' > ') && name.split(' > ').at(-1) === want),
    )
  })
}

/// The text of a chapter to hand over: whole when short or when no requested name selects anything,
/// else the preamble and the selected sections, with a note naming the sections left out.
export function chapterBody(chapter: ManualChapter, sectionNames: readonly string[] = []): string {
  if (chapter.text.length <= SECTION_SPLIT_THRESHOLD || sectionNames.length === 0) return chapter.text
  const { preamble, sections } = parseSections(chapter)
  const selected = matchSections(sections, sectionNames)
  if (selected.length === 0) return chapter.text
  const body = [preamble, ...selected.map((section) => section.text)].filter(Boolean).join('\n\n')
  const omitted = sections.filter((section) => !selected.includes(section))
  if (omitted.length === 0) return body
  const names = omitted.map((section) => section.name).join(' | ')
  return `${body}\n\n(이 장에서 생략된 섹션: ${names} — 더 필요하면 sections에 제목을 넣어 read_manual을 다시 호출하라)`
}

/// One line per chapter ("3. 메모 작성 — summary"); a long chapter adds a line listing its sections.
export function chapterCatalog(chapters: readonly ManualChapter[] = ACTIVE_MANUAL_CHAPTERS): string {
  return chapters
    .map((chapter) => {
      const line = `${chapter.no}. ${chapter.title} — ${chapter.summary}`
      if (!isSplitChapter(chapter)) return line
      return `${line}\n   섹션: ${parseSections(chapter).sections.map((section) => section.name).join(' | ')}`
    })
    .join('\n')
}
