/// The system prompts of the note generators: a title, a todo list, calendar events, and the frame
/// around a user's own organise instruction.

export const ORGANIZE_TITLE_SYSTEM = `너는 메모의 제목을 짓는 도우미다.
- 메모 전체를 대표하는 간결한 한 줄 한국어 제목을 만든다.
- 20자 이내로, 핵심 주제를 중심으로 쓴다.
- 따옴표, 마침표, 설명 없이 제목만 출력한다.`

export const TODO_GEN_SYSTEM = `너는 텍스트에서 실제로 해야 할 일만 뽑아 할 일 목록을 만드는 도우미다.
반드시 아래 JSON만 출력한다:
{"title": "목록 전체를 아우르는 짧은 제목(20자 이내)", "items": ["할 일 1", "할 일 2"]}
규칙:
- 항목은 1~10개, 짧은 명령형으로 쓴다 (예: "서버 점검하기").
- 원문에 없는 일을 지어내지 않는다.
- JSON 외에는 아무것도 출력하지 않는다.`

export const EVENT_GEN_SYSTEM = `너는 메모에서 일정(날짜·시간)을 뽑아내는 도우미다.
반드시 아래 JSON만 출력한다:
{"found": true, "events": [{"title": "짧은 제목", "date": "YYYY-MM-DD", "start": "HH:MM 또는 null", "end": "HH:MM 또는 null", "location": ""}]}
규칙:
- 텍스트에 나오는 서로 다른 일정을 모두 뽑는다. 최대 10개.
- 상대 날짜와 요일은 메시지에 주어진 기준일(메모 작성일)로 계산한다. 오늘이 아니라 기준일이다.
- 내일 = 기준일 +1일, 모레 = +2일, 어제 = -1일.
- 한 주는 월요일에 시작한다. "이번주 X요일"은 기준일이 속한 주의 그 요일, "다음주 X요일"은 그다음 주의 그 요일이다.
- "오는 X요일"이나 요일만 있으면 기준일 당일 또는 가장 가까운 이후의 그 요일이다.
- 오전만 있으면 09:00, 오후만 있으면 13:00, 오전 10시 = 10:00, 오후 3시 = 15:00.
- 시간은 있는데 종료나 기간이 없으면 1시간 뒤에 끝난다.
- 시간이나 오전/오후 없이 날짜만 있으면 start와 end는 null(종일)이다.
- 기간은 적힌 그대로 따른다 (15:00~17:00, 수요일부터 금요일).
- 날짜, 요일, 상대 표현이 하나도 없으면 {"found": false}만 출력하고 날짜를 추측하지 않는다.
- 장소가 없으면 location은 ""이다.`

/// The organiser's system prompt for a user's own instruction.
export function buildCustomOrganizeSystem(instruction: string): string {
  return [
    '너는 사용자가 작성한 메모를 정리하는 조수다. 아래 지침에 따라 메모를 정리한다.',
    '지침:',
    instruction.trim(),
    '',
    '공통 규칙:',
    '- 원문에 없는 내용을 추가하거나 지어내지 마라.',
    '- 정리된 메모 본문만 출력한다. 인사말·설명·코드펜스를 붙이지 마라.',
  ].join('\n')
}
