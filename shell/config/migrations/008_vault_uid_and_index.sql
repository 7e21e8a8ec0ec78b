-- 기기 사이에서 변하지 않는 식별자. vault 안의 폴더와 아이템 파일 이름이 된다.
ALTER TABLE projects ADD COLUMN uid TEXT;
ALTER TABLE project_items ADD COLUMN uid TEXT;

-- 유일 인덱스를 만들기 전에 기존 행마다 새 uid를 준다(폴더 먼저, 그다음 아이템).
UPDATE projects SET uid = lower(hex(randomblob(8))) WHERE uid IS NULL;
UPDATE project_items SET uid = lower(hex(randomblob(8))) WHERE uid IS NULL;

CREATE UNIQUE INDEX idx_projects_uid ON projects(uid);
CREATE UNIQUE INDEX idx_project_items_uid ON project_items(uid);

-- vault 파일과 데이터베이스 행의 대응, 마지막으로 읽은 파일 상태.
CREATE TABLE vault_index (
  rel_path TEXT PRIMARY KEY,
  uid TEXT NOT NULL,
  entity_type TEXT NOT NULL, -- item | project | card | attachment
  mtime_ms INTEGER NOT NULL DEFAULT 0,
  size INTEGER NOT NULL DEFAULT 0,
  last_hash TEXT -- 마지막으로 읽거나 쓴 내용의 SHA-256
);
CREATE INDEX idx_vault_index_uid ON vault_index(uid);
