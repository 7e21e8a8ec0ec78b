import { describe, expect, it } from 'vitest'
import { createNoteHistory, type NoteHistory } from './noteHistory'

// Steps: "a" opens note a (folder 1), "<" and ">" begin back and forward and arrive, "x:a" removes
// card a, "<?" and ">?" only begin a step. Answers the entries the steps went to and
// what the stacks allow afterwards.
function run(steps: string, history: NoteHistory = createNoteHistory()): string {
  const went: string[] = []
  const entry = (name: string) => ({ projectId: 1, itemId: name.charCodeAt(0) })
  const nameOf = (e: { itemId: number } | null) => (e ? String.fromCharCode(e.itemId) : '-')
  for (const step of steps.split(' ')) {
    if (step === '<' || step === '>' || step === '<?' || step === '>?') {
      const next = step.startsWith('<') ? history.beginBack() : history.beginForward()
      went.push(nameOf(next))
      if (next && !step.endsWith('?')) history.noteActivated(next)
    } else if (step.startsWith('x:')) {
      history.removeItem(1, entry(step.slice(2)).itemId)
    } else {
      history.noteActivated(entry(step))
    }
  }
  return `${went.join('')} back:${history.canGoBack()} forward:${history.canGoForward()}`
}

describe('note history', () => {
  it.each([
    ['back and forward through three notes', 'a b c < < > >', 'babc back:true forward:false'],
    ['a new note after going back empties forward', 'a b c < d', 'b back:true forward:false'],
    ['the same note twice adds no entry', 'a a a b <', 'a back:false forward:true'],
    ['nothing to go back to', 'a <', '- back:false forward:false'],
    ['a deleted card leaves both stacks', 'a b c d < < x:b x:c < > >', 'cbad- back:true forward:false'],
    ['deleting the current card keeps forward', 'a b c < x:b <', 'ba back:false forward:true'],
    ['two steps before arrival go two back', 'a b c <? <', 'ba back:false forward:true'],
  ])('%s', (_, steps, expected) => expect(run(steps)).toBe(expected))

  it('drops the oldest entries beyond the limit', () => {
    const history = createNoteHistory(3)
    const result = run('a b c d e < < < <', history)
    expect(result).toBe('dcb- back:false forward:true')
  })

  it('keeps entries of another folder with the same card id', () => {
    const history = createNoteHistory()
    history.noteActivated({ projectId: 1, itemId: 7 })
    history.noteActivated({ projectId: 2, itemId: 7 })
    expect(history.beginBack()).toEqual({ projectId: 1, itemId: 7 })
  })
})
