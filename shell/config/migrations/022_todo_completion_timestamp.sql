-- 완료 시각. 이 버전 전에 완료된 아이템은 NULL로 남는다.
ALTER TABLE project_items ADD COLUMN completed_at TEXT;
