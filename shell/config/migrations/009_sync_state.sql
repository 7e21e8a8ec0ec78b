-- 파일마다 동기화 서버와 마지막으로 맞춘 상태.
CREATE TABLE sync_state (
  rel_path TEXT PRIMARY KEY,
  file_id TEXT NOT NULL,
  last_synced_hash TEXT, -- 텍스트는 SHA-256, 바이너리 첨부는 bin:<크기>
  remote_updated_ms INTEGER NOT NULL DEFAULT 0,
  deleted INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX idx_sync_state_file_id ON sync_state(file_id);
