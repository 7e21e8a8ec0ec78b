/// Small chapters for the manual's tests.
import type { ManualChapter } from './manualChapters'

export function makeChapter(overrides: Partial<ManualChapter> & { text: string }): ManualChapter {
  return { no: 1, title: '장', summary: '요약', keywords: [], ...overrides }
}

/// A "## " section of `length` characters in all.
export function sectionOfLength(title: string, length: number, filler = '가'): string {
  const head = `## ${title}\n`
  return head + filler.repeat(Math.max(0, length - head.length))
}
