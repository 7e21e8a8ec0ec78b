-- 내용(제목, 본문, 완료, 종류)이 마지막으로 바뀐 시각. 위치와 크기 변경은 건드리지 않는다.
ALTER TABLE project_items ADD COLUMN content_updated_at TEXT;

-- 기존 행은 updated_at을 그대로 받는다.
UPDATE project_items SET content_updated_at = updated_at;
