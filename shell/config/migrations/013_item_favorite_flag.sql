-- 즐겨찾기 표시. 아이템 파일 front matter의 favorite 키와 같다.
ALTER TABLE project_items ADD COLUMN favorite INTEGER NOT NULL DEFAULT 0;
