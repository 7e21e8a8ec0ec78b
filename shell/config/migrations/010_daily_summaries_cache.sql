-- 홈 대시보드의 일일 요약 캐시. 그날 다이제스트가 바뀌면 다시 요약한다.
CREATE TABLE daily_summaries (
  date TEXT PRIMARY KEY,
  content_hash TEXT NOT NULL,
  summary TEXT NOT NULL,
  updated_at TEXT
);
