/// list_holidays: Korean public holidays of a range, from the same data as the home calendar.
import { localDate } from '../../../data/calendarDays'
import { chatAppServices } from '../appServices'
import type { ChatTool, ToolResult } from '../chatTool'
import { dayArguments, inOrder, todayText } from './toolDates'

export const MAX_YEARS = 2
const MAX_CARD_ROWS = 40
const DAY_LABELS = ['일', '월', '화', '수', '목', '금', '토']

const weekday = (date: string) => DAY_LABELS[localDate(date).getDay()]

async function run(args: Record<string, unknown>, ctx: Parameters<ChatTool['run']>[1]): Promise<ToolResult> {
  const today = todayText()
  const given = dayArguments(args)
  if ('error' in given) return { content: given.error }
  const start = given.from || today
  const [from, to] = inOrder(start, given.to || `${start.slice(0, 4)}-12-31`)
  const firstYear = Number(from.slice(0, 4))
  const lastYear = Number(to.slice(0, 4))
  if (lastYear - firstYear + 1 > MAX_YEARS) {
    return { content: `조회 기간이 너무 길다 (${from}~${to}). 최대 ${MAX_YEARS}개 연도까지만 조회할 수 있으니 기간을 좁혀 다시 호출하라.` }
  }

  ctx.onProgress('공휴일 조회 중')
  const years = Array.from({ length: lastYear - firstYear + 1 }, (_, index) => firstYear + index)
  const maps = await Promise.all(years.map((year) => chatAppServices.current.holidays(year)))
  const failed = years.filter((_, index) => maps[index].size === 0)
  const found = maps
    .flatMap((map) => [...map.entries()])
    .filter(([date]) => date >= from && date <= to)
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
  const failureNote =
    failed.length > 0 ? `${failed.join(', ')}년 공휴일 정보를 가져오지 못했다(오프라인이거나 아직 저장된 정보가 없음). 그 해에 대해서는 모른다고 답하고 지어내지 마라.` : ''

  if (found.length === 0) {
    return {
      grounded: true,
      content: failureNote ? `${from}~${to} 공휴일을 조회하지 못했다.\n${failureNote}` : `${from}~${to} 기간에는 공휴일이 없다(토·일요일 제외). 공휴일을 지어내지 마라.`,
    }
  }
  const lines = [
    `${from}~${to} 공휴일 ${found.length}건 (오늘 ${today}):`,
    ...found.map(([date, name]) => `- ${date} (${weekday(date)}) ${name}`),
    ...(failureNote ? [failureNote] : []),
    '이 목록이 곧 조회 결과다. 여기 없는 날은 공휴일이 아니며, 토·일요일은 별도로 계산하라.',
  ]
  return {
    grounded: true,
    content: lines.join('\n'),
    card: {
      kind: 'rows',
      title: `공휴일 · ${from}~${to} · ${found.length}건`,
      rows: found.slice(0, MAX_CARD_ROWS).map(([date, name]) => ({ label: name, value: `${date.slice(5)} (${weekday(date)})` })),
    },
  }
}

export const listHolidaysTool: ChatTool = {
  name: 'list_holidays',
  description: [
    '한국 공휴일(대체공휴일 포함)을 조회한다("이번 달 공휴일 언제야", "다음 휴일 언제", "추석 연휴 며칠"). 홈 캘린더와 같은 데이터다.',
    '토·일요일은 데이터에 없으니 주말은 직접 계산한다. 공휴일을 지어내지 마라.',
  ].join(' '),
  parameters: {
    type: 'object',
    properties: {
      from: { type: 'string', description: '시작일 YYYY-MM-DD (기본 오늘)' },
      to: { type: 'string', description: '종료일 YYYY-MM-DD (기본 시작일이 속한 해의 12월 31일)' },
    },
  },
  run,
}
