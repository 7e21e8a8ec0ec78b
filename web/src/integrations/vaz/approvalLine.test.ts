import { describe, expect, it } from 'vitest'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import {
  ApprovalLineError,
  approvalKindLabel,
  formatApprovalOrder,
  loadApprovalLineForSubmit,
  moveApprovalEntry,
  parseApprovalLine,
  serializeApprovalLine,
  serializeApprovalLineForVaz,
  validateApprovalLineForVaz,
  type ApprovalEntry,
  type ApprovalKind,
} from './approvalLine'

const entry = (kind: ApprovalKind, sabun: string, name = `사람${sabun}`): ApprovalEntry => ({ kind, sabun, name, dept: '개발팀', position: '대리' })
/// "kind:sabun" per entry, for short assertions.
const shape = (line: readonly ApprovalEntry[]) => line.map((one) => `${one.kind}:${one.sabun}`).join(' ')

describe('parseApprovalLine', () => {
  it.each([
    ['blank text', '  ', ''],
    ['text that is not JSON', '[{', ''],
    ['JSON that is not an array', '{"kind":"approve"}', ''],
    ['unknown kinds, missing names and non-objects dropped', '[{"kind":"boss","sabun":"1","name":"a"},{"kind":"approve","sabun":"2"},7,{"kind":"refer","sabun":"3","name":"c"}]', 'refer:3'],
    ['a repeated kind and employee keeps the first', '[{"kind":"approve","sabun":"1","name":"첫째"},{"kind":"approve","sabun":"1","name":"둘째"}]', 'approve:1'],
    ['one person under two kinds keeps both', '[{"kind":"approve","sabun":"1","name":"a"},{"kind":"agree","sabun":"1","name":"a"}]', 'approve:1 agree:1'],
    ['fields trimmed, non-text fields empty', '[{"kind":" agree ","sabun":42,"name":" b "}]', 'agree:'],
  ])('%s', (_name, text, expected) => expect(shape(parseApprovalLine(text))).toBe(expected))

  it('keeps the first of a repeated entry whole, and reads its own serialised form back', () => {
    const line = parseApprovalLine('[{"kind":"approve","sabun":"1","name":"첫째","dept":" 인사 ","extra":1},{"kind":"approve","sabun":"1","name":"둘째"}]')
    expect(line).toEqual([{ kind: 'approve', sabun: '1', name: '첫째', dept: '인사', position: '' }])
    expect(parseApprovalLine(serializeApprovalLine(line))).toEqual(line)
  })
})

describe('the portal form of a line', () => {
  it('writes employee and code per entry, leaving out entries without a number', () => {
    expect(serializeApprovalLineForVaz([entry('approve', '101'), entry('agree', '102'), entry('approve', '103')])).toBe('101|1;102|3;103|1')
    expect(serializeApprovalLineForVaz([entry('refer', ' 7 '), entry('approve', ' ')])).toBe('7|2')
  })

  it.each([
    ['an empty line', [], '결재선이 비어 있습니다. 작성 탭 위쪽에서 결재선을 먼저 등록하세요.'],
    ['entries without a number', [entry('approve', '', '갑'), entry('agree', ' ', '을'), entry('approve', '3')], '사번을 알 수 없는 결재자가 있습니다 — 갑, 을. 결재선에서 지우고 다시 추가하세요.'],
    ['a copy last', [entry('approve', '1'), entry('refer', '2', '병')], '맨 아래(최종결재권자) 자리에 참조는 올 수 없습니다 — 현재 병(참조). 결재선 순서를 바꾸세요.'],
    ['a copy above the final approver', [entry('refer', '2'), entry('approve', '1')], null],
  ])('%s', (_name, line, reason) => expect(validateApprovalLineForVaz(line)).toBe(reason))

  it('names kinds and orders', () => {
    expect(['approve', 'agree', 'refer', 'boss'].map(approvalKindLabel)).toEqual(['결재', '합의', '참조', 'boss'])
    expect(formatApprovalOrder([entry('agree', '1', '갑'), entry('approve', '2', '을')])).toBe('갑(합의) → 을(결재)')
    expect(formatApprovalOrder([])).toBe('')
  })
})

describe('moveApprovalEntry', () => {
  const line = [entry('approve', '1'), entry('agree', '2'), entry('approve', '3')]
  it.each([
    [1, -1, 'agree:2 approve:1 approve:3'],
    [1, 1, 'approve:1 approve:3 agree:2'],
  ] as const)('moves entry %i by %i', (index, step, expected) => expect(shape(moveApprovalEntry(line, index, step))).toBe(expected))

  it.each([
    [0, -1],
    [2, 1],
    [5, -1],
  ] as const)('gives the same list for entry %i moved by %i', (index, step) => expect(moveApprovalEntry(line, index, step)).toBe(line))
})

describe('loadApprovalLineForSubmit', () => {
  useTestKit()

  it('refuses a stored line that ends in a copy, with the current order on a second line', async () => {
    await updateAppSettings({ qor_report_approval_line: serializeApprovalLine([entry('approve', '1', '갑'), entry('refer', '2', '을')]) })
    const refusal = await loadApprovalLineForSubmit().catch((error: unknown) => error)
    expect(refusal).toBeInstanceOf(ApprovalLineError)
    expect((refusal as Error).message).toBe('맨 아래(최종결재권자) 자리에 참조는 올 수 없습니다 — 현재 을(참조). 결재선 순서를 바꾸세요.\n현재 순서: 갑(결재) → 을(참조)')
  })

  it('gives the portal text and order of a good line, and refuses an empty one on one line', async () => {
    await expect(loadApprovalLineForSubmit()).rejects.toThrow(/^결재선이 비어 있습니다\. 작성 탭 위쪽에서 결재선을 먼저 등록하세요\.$/)
    await updateAppSettings({ qor_report_approval_line: serializeApprovalLine([entry('refer', '9', '갑'), entry('approve', '1', '을')]) })
    expect(await loadApprovalLineForSubmit()).toEqual({ serialized: '9|2;1|1', order: '갑(참조) → 을(결재)' })
  })
})
