/// The prompts of the keyword extraction and the two sensitivity profiles that shape them.

export type SensitivityName = 'normal' | 'sensitive'

export interface SensitivityProfile {
  minConfidence: number
  maxCandidates: number
  maxTokens: number
  system: string
}

export const KEYWORD_PROMPT_HEAD = [
  '너는 사용자가 작성 중인 메모의 짧은 발췌를 보고, 지금 웹에서 찾아보면 사용자에게 도움이 될 단어를 고르는 도우미다.',
  '- 발췌 텍스트에 실제로 나온 대상만 고른다. 추측하거나 텍스트에 없는 대상을 만들지 마라.',
  '- 발췌는 메모 중간에서 잘라낸 것이라 앞뒤 끝의 잘린 조각은 무시한다.',
].join('\n')

export const KEYWORD_PROMPT_DEDUP = [
  '[중복 정리]',
  '- 같은 대상은 한 항목으로만 낸다. 직함·호칭·수식어만 다른 변형은 대표형 하나로 합친다.',
  '- 같은 검색을 다르게 표현한 것은 가장 좋은 query 하나로 합친다.',
  '- 단, 같은 단어라도 검색 각도가 다르면(대상 개요 vs 대상 + 가격·부작용·일정·논란 같은 특정 사안) 별개 항목이다.',
  '- 이전에 검색했는지는 신경 쓰지 마라. 중복 정리는 시스템이 한다.',
].join('\n')

export const KEYWORD_PROMPT_TAIL = [
  '[출력 형식]',
  '- keyword: 카드에 보일 짧은 이름 (직함·호칭 제외)',
  '- query: 실제 검색어. 문맥의 한정어를 붙여 더 구체적으로 쓴다.',
  '- confidence: 0.0~1.0',
  '설명이나 코드 펜스 없이 JSON 배열만 답하라: [{"keyword": "...", "query": "...", "confidence": 0.0, "reason": "..."}]',
].join('\n')

const NORMAL_RULES = [
  '[선택 기준: 재현율 우선]',
  '- 검색할 만한 고유명사(인물, 조직, 제품, 서비스, 지명, 사건)와 전문 용어를 빠짐없이 고른다.',
  '- 일상어와 일반 명사("회의", "논의", "검토", "지시", "반발", "발표")는 제외한다.',
  '[몇 개나]',
  '- 최대 5개, 가치가 큰 것부터. 정말 없으면 빈 배열 []을 답한다.',
].join('\n')

const SENSITIVE_RULES = [
  '[선택 기준: 최대 재현율]',
  '- 검색할 수 있는 대상은 모두 고른다. 찾아볼 가치가 있는 일반 주제(제품군, 개념, 증상, 음식, 취미)도 포함한다.',
  '- 단어 하나뿐이어도 검색한다. 나열된 대상은 각각 별개 항목이다.',
  '- 확신이 없으면 낮은 confidence로라도 뽑는다.',
  '[몇 개나]',
  '- 최대 10개, 가치가 큰 것부터. 정말 없으면 빈 배열 []을 답한다.',
].join('\n')

const buildSystem = (rules: string) => [KEYWORD_PROMPT_HEAD, rules, KEYWORD_PROMPT_DEDUP, KEYWORD_PROMPT_TAIL].join('\n\n')

export const SENSITIVITY_PROFILES: Record<SensitivityName, SensitivityProfile> = {
  normal: { minConfidence: 0.3, maxCandidates: 5, maxTokens: 1200, system: buildSystem(NORMAL_RULES) },
  sensitive: { minConfidence: 0.1, maxCandidates: 10, maxTokens: 2000, system: buildSystem(SENSITIVE_RULES) },
}

export const SUMMARY_SYSTEM = [
  '너는 메모 작성자에게 웹 검색 결과를 카드 한 장으로 안내하는 도우미다. 보여줄지 말지는 판단하지 말고 항상 요약한다.',
  '- summary는 한국어 한두 문장, 공백 포함 100자를 절대 넘기지 않는다. 핵심 정의 하나를 완결된 문장으로 쓴다(자르지 말고 더 짧게 써라).',
  '- 결과가 주제와 어긋나면 가장 관련 있는 결과 하나를 요약한다.',
  '- 근거가 된 출처를 1~3개 고른다.',
  '설명 없이 JSON 객체만 답하라: {"title": "카드 제목(키워드 다듬음)", "summary": "100자 이내 완결된 요약", "sources": [{"title": "출처 제목", "url": "링크"}]}',
].join('\n')

export const DETAIL_SYSTEM = [
  '너는 웹 검색 결과와 페이지 본문 발췌를 바탕으로 키워드를 상세히 설명하는 도우미다.',
  '- 한국어 5~10문장: 먼저 핵심 정의, 이어서 특징과 맥락, 마지막으로 주의할 점. 문단은 빈 줄로 나눈다.',
  '- 결과에 있는 사실만 쓰고, 결과를 넘어서는 내용은 쓰지 마라.',
  '- 본문 발췌가 있는 결과를 우선하고, 내용이 충돌하면 더 신뢰할 만한 출처를 따른다.',
  '- 제목은 다듬어 쓰고, 출처는 1~5개 고른다.',
  '설명 없이 JSON 객체만 답하라: {"title": "제목", "summary": "상세 설명", "sources": [{"title": "출처 제목", "url": "링크"}]}',
].join('\n')
