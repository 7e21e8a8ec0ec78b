-- 폴더(프로젝트). parent_id로 하위 폴더를 이루며, 폴더를 지우면 하위 폴더도 함께 지워진다.
CREATE TABLE projects (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL DEFAULT '',
  description TEXT,
  status TEXT NOT NULL DEFAULT 'active', -- active | done | archived
  color TEXT,
  parent_id INTEGER REFERENCES projects(id) ON DELETE CASCADE, -- 최상위 폴더는 NULL
  sort_order INTEGER NOT NULL DEFAULT 0,
  collapsed INTEGER NOT NULL DEFAULT 0, -- 폴더 트리에서 접혀 있으면 1
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);

-- 아이템(메모와 할 일 카드). 폴더를 지우면 그 안의 아이템도 지워진다.
CREATE TABLE project_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  kind TEXT NOT NULL DEFAULT 'todo', -- todo | memo
  title TEXT NOT NULL DEFAULT '',
  content TEXT NOT NULL DEFAULT '', -- 마크다운 본문, 할 일은 체크리스트
  completed INTEGER NOT NULL DEFAULT 0,
  hidden INTEGER NOT NULL DEFAULT 0,
  summary TEXT,
  start_date TEXT,
  due_date TEXT,
  sort_order INTEGER NOT NULL DEFAULT 0,
  pos_x REAL, -- 보드 위 위치
  pos_y REAL,
  user_pos_x REAL, -- 사용자가 마지막으로 고른 위치
  user_pos_y REAL,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now','localtime')) -- 레이아웃을 포함한 모든 변경 시각
);
CREATE INDEX idx_project_items_project_id ON project_items(project_id);

-- 같은 폴더 안의 아이템 사이 연결. 같은 방향의 같은 쌍은 한 번만 둔다.
CREATE TABLE project_item_deps (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  from_item_id INTEGER NOT NULL REFERENCES project_items(id) ON DELETE CASCADE,
  to_item_id INTEGER NOT NULL REFERENCES project_items(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  UNIQUE (from_item_id, to_item_id)
);
CREATE INDEX idx_project_item_deps_to ON project_item_deps(to_item_id);
