-- 홈 달력 격자 범위별 Google Calendar 일정. 키는 계정 이메일|첫날|캘린더 id들.
CREATE TABLE google_event_cache (
  cache_key TEXT PRIMARY KEY,
  payload TEXT NOT NULL, -- 일정의 JSON 배열
  fetched_at TEXT NOT NULL -- 로컬 시각(ISO), 신선도 판단용
);
