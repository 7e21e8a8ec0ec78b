/// Text files dropped on a board become memos: which files are taken, their title and content,
/// and the notice that sums up the drop.
import { parse } from 'yaml'
import { MAX_IMPORT_FILE_BYTES, MAX_IMPORT_FILES, TITLE_MAX } from './boardConstants'

const TEXT_FILE_RE = /\.(txt|md|markdown)$/i
const MARKDOWN_FILE_RE = /\.(md|markdown)$/i
const FM_BLOCK_RE = /^---\r?\n([\s\S]*?)\r?\n---[ \t]*(?:\r?\n|$)/
const H1_RE = /^#[ \t]+(.+)$/

export function isImportableTextFile(name: string): boolean {
  return TEXT_FILE_RE.test(name)
}

function frontMatterTitle(block: string): string {
  try {
    const data: unknown = parse(block)
    if (data && typeof data === 'object' && typeof (data as { title?: unknown }).title === 'string') {
      return (data as { title: string }).title.trim()
    }
  } catch {
    // A broken front matter only loses its title.
  }
  return ''
}

/// A memo's title and content from a dropped file: front matter or a leading "# " heading of a
/// markdown file name it, else the file name does.
export function parseImportedNote(fileName: string, text: string): { title: string; content: string } {
  let body = text.replace(/^\uFEFF/, '').replace(/\r\n/g, '\n')
  let title = ''
  if (MARKDOWN_FILE_RE.test(fileName)) {
    const block = FM_BLOCK_RE.exec(body)
    if (block) {
      body = body.slice(block[0].length)
      title = frontMatterTitle(block[1])
    }
    if (!title) {
      const lines = body.split('\n')
      const first = lines.findIndex((line) => line.trim() !== '')
      const heading = first >= 0 ? H1_RE.exec(lines[first].trim()) : null
      if (heading) {
        title = heading[1].trim()
        lines.splice(first, 1)
        body = lines.join('\n')
      }
    }
  }
  if (!title) title = fileName.replace(TEXT_FILE_RE, '').trim() || 'untitled'
  return { title: [...title].slice(0, TITLE_MAX).join(''), content: body.replace(/^\n+/, '').trimEnd() }
}

export interface ImportPlan<F> {
  taken: F[]
  tooLarge: number
  overLimit: number
}

/// The files of a drop that are imported: text files up to the size limit, at most the first twenty.
export function planImport<F extends { name: string; size: number }>(files: readonly F[]): ImportPlan<F> {
  const text = files.filter((file) => isImportableTextFile(file.name))
  const fitting = text.filter((file) => file.size <= MAX_IMPORT_FILE_BYTES)
  return { taken: fitting.slice(0, MAX_IMPORT_FILES), tooLarge: text.length - fitting.length, overLimit: Math.max(0, fitting.length - MAX_IMPORT_FILES) }
}

/// The notice after a drop: the parts that apply, joined with " · ".
export function importNotice(counts: { added: number; tooLarge: number; overLimit: number; failed: number }): string {
  const parts: string[] = []
  if (counts.added > 0) parts.push(`노트 ${counts.added}개를 추가했습니다`)
  if (counts.tooLarge > 0) parts.push(`${counts.tooLarge}개 건너뜀 (1MB 초과)`)
  if (counts.overLimit > 0) parts.push(`${counts.overLimit}개 건너뜀 (한 번에 20개까지)`)
  if (counts.failed > 0) parts.push(`${counts.failed}개 추가 실패`)
  return parts.join(' · ')
}
