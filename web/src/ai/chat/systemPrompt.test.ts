// @vitest-environment jsdom
import { describe, expect, it } from 'vitest'
import { runtimeContext, SYSTEM_PROMPT } from './systemPrompt'

describe('runtimeContext', () => {
  it.each([
    [new Date(2026, 2, 5, 9, 7), '2026-03-05 (목) 09:07'],
    [new Date(2026, 11, 31, 23, 59), '2026-12-31 (목) 23:59'],
    [new Date(2027, 0, 3, 0, 0), '2027-01-03 (일) 00:00'],
  ])('reads %s in local time as %s with the zone and language', (now, local) => {
    const zone = Intl.DateTimeFormat().resolvedOptions().timeZone
    const [line, rule] = runtimeContext(now).split('\n')
    expect(line).toBe(`현재 시각: ${local}, 시간대: ${zone}, 사용자 언어 설정: ${navigator.language}.`)
    expect(rule).toMatch(/^오늘\/내일\/이번 주 같은 날짜·시간 표현은 이 시각을 기준으로 해석하라\./)
  })

  it('opens the prompt as the user\'s own agent and asks for note links', () => {
    expect(SYSTEM_PROMPT.startsWith('당신은 사용자 본인의 로컬 메모 앱에 내장된 AI 에이전트입니다.')).toBe(true)
    expect(SYSTEM_PROMPT).toContain('[8월 배포 메모](note://42)')
  })
})
