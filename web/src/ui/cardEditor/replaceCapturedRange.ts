/// Putting an organised selection back into the body it was taken from.

export interface CapturedSelection {
  from: number
  to: number
  text: string
}

export const SELECTION_MISSING = '선택했던 텍스트를 본문에서 찾을 수 없어 적용하지 않았습니다'
export const SELECTION_AMBIGUOUS = '선택했던 텍스트가 본문에 여러 번 있어 어느 부분인지 알 수 없습니다. 다시 선택한 뒤 정리해 주세요'

function occurrences(text: string, part: string): number[] {
  const found: number[] = []
  for (let at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + 1)) found.push(at)
  return found
}

/// The text with the selection replaced: where the recorded range still holds the selected text, or
/// else where that text occurs exactly once. Null when it is gone or occurs more than once, since
/// replacing a guessed occurrence could overwrite another passage.
export function replaceCapturedRange(text: string, selection: CapturedSelection, replacement: string): string | null {
  const { from, to, text: selected } = selection
  if (!selected) return null
  if (from >= 0 && to <= text.length && text.slice(from, to) === selected) return text.slice(0, from) + replacement + text.slice(to)
  const found = occurrences(text, selected)
  if (found.length !== 1) return null
  return text.slice(0, found[0]) + replacement + text.slice(found[0] + selected.length)
}

/// Why `replaceCapturedRange` gave null, in the user's words.
export function capturedRangeProblem(text: string, selection: CapturedSelection): string {
  return selection.text && occurrences(text, selection.text).length > 1 ? SELECTION_AMBIGUOUS : SELECTION_MISSING
}
