-- QORS 활동 이력 캐시. 로그인 토큰의 사번으로 계정별로 나눈다.
CREATE TABLE qor_history (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sabun TEXT NOT NULL,
  date TEXT NOT NULL, -- YYYY-MM-DD, 한국 표준시
  time TEXT NOT NULL, -- HH:MM:SS, 한국 표준시
  com_cd TEXT,
  client_cd TEXT,
  model TEXT,
  cmd TEXT,
  class TEXT,
  menu TEXT
);
CREATE INDEX idx_qor_history_scope ON qor_history(sabun, date, time);

-- 계정과 날짜별로 마지막으로 받은 시각.
CREATE TABLE qor_history_sync (
  sabun TEXT NOT NULL,
  date TEXT NOT NULL,
  last_time TEXT NOT NULL,
  fetched_at TEXT NOT NULL,
  PRIMARY KEY (sabun, date)
);
