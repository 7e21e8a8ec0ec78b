-- 폴더별 AI 요약 작업 상태. 더 새 요청은 옛 실행이 끝내지 못하도록 generation으로 구분한다.
CREATE TABLE folder_summary_jobs (
  project_id INTEGER PRIMARY KEY REFERENCES projects(id) ON DELETE CASCADE,
  state TEXT NOT NULL DEFAULT 'ready' CHECK (state IN ('pending', 'generating', 'ready')),
  requested_at_ms INTEGER NOT NULL DEFAULT 0,
  generation INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX idx_folder_summary_jobs_state ON folder_summary_jobs(state);
