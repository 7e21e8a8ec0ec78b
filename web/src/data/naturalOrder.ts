/// Name order as people read it: runs of digits compare by their value ("메모 4" before "메모 23").

const isDigit = (code: number) => code >= 48 && code <= 57

/// Negative, zero or positive as `a` sorts before, with or after `b`. Other characters compare by
/// their UTF-16 code; equal values with more leading zeros sort after ("7" before "07").
export function compareNatural(a: string, b: string): number {
  let i = 0
  let j = 0
  let zeros = 0
  while (i < a.length && j < b.length) {
    const ca = a.charCodeAt(i)
    const cb = b.charCodeAt(j)
    if (!isDigit(ca) || !isDigit(cb)) {
      if (ca !== cb) return ca - cb
      i++
      j++
      continue
    }
    const startA = i
    const startB = j
    while (a.charCodeAt(i) === 48) i++
    while (b.charCodeAt(j) === 48) j++
    if (zeros === 0) zeros = (i - startA) - (j - startB)
    let endA = i
    let endB = j
    while (endA < a.length && isDigit(a.charCodeAt(endA))) endA++
    while (endB < b.length && isDigit(b.charCodeAt(endB))) endB++
    if (endA - i !== endB - j) return (endA - i) - (endB - j)
    for (; i < endA; i++, j++) {
      const diff = a.charCodeAt(i) - b.charCodeAt(j)
      if (diff !== 0) return diff
    }
  }
  return (a.length - i) - (b.length - j) || zeros
}
