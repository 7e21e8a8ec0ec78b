-- 카드와 상세 편집기의 크기. NULL이면 기본 크기(카드 260x90, 편집기 448x504).
ALTER TABLE project_items ADD COLUMN card_w INTEGER;
ALTER TABLE project_items ADD COLUMN card_h INTEGER;
ALTER TABLE project_items ADD COLUMN editor_w INTEGER;
ALTER TABLE project_items ADD COLUMN editor_h INTEGER;
