-- 한 사용자용으로 단순화: 계정 구분과 화면도 AI도 읽지 않는 필드를 뺀다. 캐시라 다시 받으면 된다.
DROP TABLE IF EXISTS qor_history;
DROP TABLE IF EXISTS qor_history_sync;

CREATE TABLE qor_history (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  date TEXT NOT NULL, -- YYYY-MM-DD, 한국 표준시
  time TEXT NOT NULL, -- HH:MM:SS, 한국 표준시
  cmd TEXT,
  model TEXT,
  menu TEXT -- 등록된 메뉴 이름, 없으면 NULL(화면은 cmd를 보여 준다)
);
CREATE INDEX idx_qor_history_date ON qor_history(date, time);

-- 날짜별 마지막 항목 시각(없었으면 00:00:00). 빈 날도 행을 남겨 다시 받지 않는다.
CREATE TABLE qor_history_sync (
  date TEXT PRIMARY KEY,
  last_time TEXT NOT NULL,
  fetched_at TEXT NOT NULL
);
