import { describe, expect, it } from 'vitest'
import { corpusInputs } from '../host/testing/propertyCorpus'
import { printFigure, reliabilityRuns, seededRandom, type SeededRandom } from '../host/testing/reliabilityRuns'
import { checklistHead, parseChecklist, serializeChecklist, type ChecklistEntry } from './checklist'

const PIECES = ['- [ ] ', '- [x] ', '* [X] ', '[ ] ', '-[x]', '- ', '* ', '  ', '\t', '\n', '\r\n', '\r', '할 일', 'a', ' ', '[', ']',
  '<!--due:2026-03-02-->', '<!--created:2026-03-01-->', '<!--done:2026-03-03 09:00-->', '<!--due:-->', '<!--', '-->', '>', '😀', '\u0000']

function generated(random: SeededRandom): string {
  return Array.from({ length: random.int(40) }, () => random.pick(PIECES)).join('')
}

describe('checklist reader', () => {
  // A plain line keeps its comments as text, which the task line written for it then reads as dates:
  // so the entries settle after the second write, keeping their number and their checks on the way.
  it('reads any text into entries that it writes back and reads the same again', () => {
    const { seed, runs, describe: run } = reliabilityRuns(500, 2000)
    const random = seededRandom(seed)
    const inputs = [...corpusInputs('checklist').map((input) => input.text), ...Array.from({ length: runs }, () => generated(random))]
    let unstable = 0
    const checks = (entries: ChecklistEntry[]) => entries.map((entry) => entry.checked)
    for (const input of inputs) {
      const entries = parseChecklist(input)
      const written = parseChecklist(serializeChecklist(entries))
      const settled = parseChecklist(serializeChecklist(written))
      if (JSON.stringify(settled) !== JSON.stringify(written) || JSON.stringify(checks(written)) !== JSON.stringify(checks(entries))) unstable++
      expect([checks(written), settled], `${JSON.stringify(input)} (${run()})`).toEqual([checks(entries), written])
      const limit = random.int(entries.length + 2)
      const head = checklistHead(input, limit)
      expect(head, JSON.stringify(input)).toEqual({
        entries: entries.slice(0, limit),
        total: entries.length,
        done: entries.filter((entry) => entry.checked).length,
      })
    }
    printFigure('checklist_reader_unstable_inputs', unstable, 'inputs')
  })
})
