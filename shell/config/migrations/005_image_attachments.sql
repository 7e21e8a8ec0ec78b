-- 아이템의 이미지 첨부. 아이템을 지워도 첨부 행과 파일은 남고 연결만 비운다.
CREATE TABLE attachments (
  id TEXT PRIMARY KEY, -- 16자리 16진수, 파일 이름과 같다
  item_id INTEGER REFERENCES project_items(id) ON DELETE SET NULL,
  original_name TEXT NOT NULL DEFAULT '',
  mime TEXT NOT NULL DEFAULT '',
  size_bytes INTEGER NOT NULL DEFAULT 0,
  width INTEGER,
  height INTEGER,
  display_path TEXT NOT NULL, -- attachments/YYYY-MM/<id>.<확장자>
  original_path TEXT, -- 축소하지 않았으면 NULL
  display_size_bytes INTEGER,
  display_width INTEGER,
  display_height INTEGER,
  created_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
CREATE INDEX idx_attachments_item_id ON attachments(item_id);
