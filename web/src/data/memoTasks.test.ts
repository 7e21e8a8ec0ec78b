import { describe, expect, it } from 'vitest'
import { memoTaskMarks, memoTaskProgress, toggleMemoTask } from './memoTasks'

const MEETING = [
  '# 주간 회의',
  '',
  '지난주 결과를 정리했다. [자료](https://example.com/a)',
  '',
  '- 참석: 민지, 현우',
  '- [ ] 견적서 보내기',
  '- [x] 회의실 예약 <!--done:2025-01-30T09:00:00-->',
  '',
  '| 항목 | 담당 |',
  '| --- | --- |',
  '| 예산 | 민지 |',
  '',
  '```',
  '- [ ] 코드 안의 글자',
  '```',
  '',
  '끝.',
].join('\n')

const AT = new Date(2025, 0, 31, 14, 5, 7)

describe('memo task boxes', () => {
  it('finds the task lines outside code, in order', () => {
    expect(memoTaskMarks(MEETING)).toEqual([false, true])
    expect(memoTaskMarks('> - [x] quoted\n1. [ ] numbered\n    - [x] nested\n- [x]glued')).toEqual([true, false, true])
    expect(memoTaskMarks('para\n\n    - [x] code block\n- [ ] real')).toEqual([false])
  })

  it.each([
    ['- a\n\n    - [x] nested after a blank\n', [true]],
    ['para\n    - [x] code after a paragraph', []],
    ['- a\n  more of a\n    - [ ] still in the list', [false]],
    ['-\r\n    - [x] under an empty item\r\n', [true]],
    ['a\r- [ ] not a line of its own', []],
    ['~~~\n- [ ] fenced\n```\n- [ ] still fenced\n~~~~\n- [x] after', [true]],
    ['````\n- [ ] open fence\n```\n- [ ] too short a close', []],
    ['> ```\n> - [ ] quoted fence\n> ```\n> - [x] quoted after', [true]],
    ['    ```\n- [x] four spaces open no fence', [true]],
    ['* [X] star\n+ [ ] plus\n3) [x] paren\n-[ ] no space\n- [ ]no space after', [true, false, true]],
    ['para\n\t- [x] tab code\n- list\n\t- [ ] tab in list', [false]],
  ])('reads the boxes of %j', (content, marks) => {
    expect(memoTaskMarks(content)).toEqual(marks)
  })

  it('counts the boxes of a long memo again once one is ticked', () => {
    const long = `${'긴 본문 줄\n'.repeat(20_000)}- [ ] a\n- [x] b\n`
    expect(memoTaskProgress(long)).toEqual({ done: 1, total: 2 })
    const ticked = toggleMemoTask(long, 0, AT)
    expect(memoTaskProgress(ticked)).toEqual({ done: 2, total: 2 })
    expect(memoTaskProgress(toggleMemoTask(ticked, 0, AT))).toEqual({ done: 1, total: 2 })
  })

  it('ticks only the mark and stamp of its own line, keeping every other byte', () => {
    const ticked = toggleMemoTask(MEETING, 0, AT)
    const lines = MEETING.split('\n')
    lines[5] = '- [x] 견적서 보내기 <!--done:2025-01-31T14:05:07-->'
    expect(ticked).toBe(lines.join('\n'))

    const unticked = toggleMemoTask(ticked, 1, AT)
    lines[6] = '- [ ] 회의실 예약'
    expect(unticked).toBe(lines.join('\n'))
    expect(memoTaskMarks(unticked)).toEqual([true, false])
  })

  it('keeps CRLF endings and answers the same text for an unknown box', () => {
    expect(toggleMemoTask('메모\r\n- [ ] a\r\n- [ ] b\r\n', 1, AT)).toBe('메모\r\n- [ ] a\r\n- [x] b <!--done:2025-01-31T14:05:07-->\r\n')
    expect(toggleMemoTask(MEETING, 2, AT)).toBe(MEETING)
  })
})
