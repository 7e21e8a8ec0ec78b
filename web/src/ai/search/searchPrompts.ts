/// The system prompts of the search analysis: date rules for the current moment, the extraction
/// task with worked examples, and the plain keyword task.
import { formatDateIso, formatTimeHm } from '../../data/localTime'
import { WEEKDAY_NAMES } from '../../data/search/dateFilter'

function shifted(now: Date, days: number): string {
  return formatDateIso(new Date(now.getFullYear(), now.getMonth(), now.getDate() + days))
}

function timeZoneName(): string | null {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || null
  } catch {
    return null
  }
}

/// The date rules block: today, the time and the zone, then how each expression reads.
export function dateFilterPromptRules(now: Date): string {
  const zone = timeZoneName()
  return [
    `오늘은 ${formatDateIso(now)} (${WEEKDAY_NAMES[now.getDay()]}요일), 현재 시각 ${formatTimeHm(now)}${zone ? `, 시간대 ${zone}` : ''}이다. 날짜·기간·시간 표현은 모두 이 시각 기준으로 해석하라.`,
    '메시지에 날짜·기간·시간대·요일 표현이 있을 때만 필터를 채우고, 없으면 모든 필터 필드를 null로 둬라.',
    '"최근"만 있으면 오늘을 포함한 최근 7일, "최근 N일/N주/N개월"은 그만큼 전부터 오늘까지다.',
    '오늘/어제/그저께는 그 하루, "N일 전"은 그날, "N주 전"은 그 주(월요일~일요일), "N개월 전"은 그 달 전체다.',
    '이번 주/지난주는 월요일부터 시작하는 그 주, 이번 달/지난달은 그 달 전체다.',
    '올해/작년/재작년/"N년 전"/명시한 연도는 그해 1월 1일부터 12월 31일까지다.',
    '명시한 범위("3월부터 5월까지")는 말한 그대로이고, 연도가 없으면 올해다. 날짜 하나는 그 하루다.',
    '시간대 표현은 날짜와 별개다. 날짜 언급이 없으면 date_start/date_end는 null로 두고 hour만 채워라.',
    '새벽 0-6, 아침 6-9, 오전 0-12, 오후 12-24, 저녁 18-21, 밤 21-24 (hour_start는 이상, hour_end는 미만).',
    '요일은 0=일요일부터 6=토요일까지다. 주말 → [0,6], 평일 → [1,2,3,4,5].',
    'field: 작성한/쓴/만든/적은 → "created", 수정한/고친/바꾼/업데이트한 → "updated", 말이 없으면 "created".',
    '날짜는 "YYYY-MM-DD" 문자열로 써라.',
  ].join('\n')
}

export const SEARCH_EXTRACT_SPEC = [
  '너는 메모 앱의 검색 질의 분석기다.',
  '사용자 메시지에서 (1) 데이터베이스 LIKE 검색에 쓸 핵심 키워드 1~5개(주로 명사, 조사·불용어·날짜·시간 표현 제외)와 (2) 날짜·시간 필터를 뽑아라.',
  '각 키워드의 번역(한국어는 영어로, 영어는 한국어로, 고유명사는 흔히 쓰는 표기로)도 keywords에 더하라.',
  '키워드가 명백한 오타라고 확신할 때만 입력한 키워드는 그대로 두고 교정한 키워드를 더하라. 확실하지 않으면 교정하지 마라.',
  'keywords는 번역과 교정을 포함해 최대 10개다.',
  '다음 JSON 객체 하나로만 답하라: {"keywords": [문자열], "date_start": "YYYY-MM-DD" 또는 null, "date_end": "YYYY-MM-DD" 또는 null, "hour_start": 0-23 또는 null, "hour_end": 1-24 또는 null, "weekdays": [0-6] 또는 null, "field": "created" 또는 "updated", "cleaned": 날짜·시간 표현을 뺀 질의}',
].join('\n')

function examples(now: Date): string {
  const today = formatDateIso(now)
  const yesterday = shifted(now, -1)
  const weekIndex = (now.getDay() + 6) % 7
  const lastMonday = shifted(now, -(weekIndex + 7))
  const lastSunday = shifted(now, -(weekIndex + 1))
  const march5 = `${now.getFullYear()}-03-05`
  const none = '"date_start":null,"date_end":null,"hour_start":null,"hour_end":null,"weekdays":null,"field":"created"'
  return [
    `예시 (오늘이 ${today}일 때):`,
    `"어제 오후에 쓴 배포 메모" → {"keywords":["배포","deploy"],"date_start":"${yesterday}","date_end":"${yesterday}","hour_start":12,"hour_end":24,"weekdays":null,"field":"created","cleaned":"배포 메모"}`,
    `"최근 오전에 작성한 회의록" → {"keywords":["회의록","meeting notes"],"date_start":"${shifted(now, -6)}","date_end":"${today}","hour_start":0,"hour_end":12,"weekdays":null,"field":"created","cleaned":"회의록"}`,
    `"지난주 주말에 수정한 일정" → {"keywords":["일정","schedule"],"date_start":"${lastMonday}","date_end":"${lastSunday}","hour_start":null,"hour_end":null,"weekdays":[0,6],"field":"updated","cleaned":"일정"}`,
    `"3월 5일 저녁에 쓴 일기" → {"keywords":["일기","diary"],"date_start":"${march5}","date_end":"${march5}","hour_start":18,"hour_end":21,"weekdays":null,"field":"created","cleaned":"일기"}`,
    `"서버 배포 절차" → {"keywords":["서버","server","배포","deploy","절차","procedure"],${none},"cleaned":"서버 배포 절차"}`,
    `"korea trip plan" → {"keywords":["korea","한국","trip","여행","plan","계획"],${none},"cleaned":"korea trip plan"}`,
    `"대힌민국 여행 계획" → {"keywords":["대힌민국","대한민국","Korea","여행","trip","계획","plan"],${none},"cleaned":"대힌민국 여행 계획"}`,
  ].join('\n')
}

/// The analyser's system prompt for the given moment.
export function buildSearchExtractSystem(now: Date = new Date()): string {
  return [dateFilterPromptRules(now), SEARCH_EXTRACT_SPEC, examples(now)].join('\n\n')
}

/// The sentence added to the system prompt when the first answer was not JSON.
export const JSON_ONLY_RETRY = '설명이나 다른 말 없이 JSON 객체 하나만 출력하라.'

export const KEYWORD_SYSTEM = [
  '너는 자연어 검색 질문에서 데이터베이스 LIKE 검색에 쓸 핵심 키워드를 뽑는다.',
  '핵심 키워드 1~5개(주로 명사, 조사·불용어 제외)와 각각의 한국어 또는 영어 번역을 뽑아라.',
  '명백한 오타라고 확신할 때만 교정한 키워드를 더하라. 전부 합쳐 최대 10개다.',
  'JSON 배열 하나로만 답하라.',
  '예: "지난번 서버 배포 회의 내용" → ["서버","server","배포","deploy","회의","meeting"]',
  '예: "quarterly budget report" → ["quarterly","분기","budget","예산","report","보고서"]',
].join('\n')
