-- 폴더의 새 카드에 줄 크기. NULL이면 기본 카드 크기 260x90.
ALTER TABLE projects ADD COLUMN default_card_w INTEGER;
ALTER TABLE projects ADD COLUMN default_card_h INTEGER;
