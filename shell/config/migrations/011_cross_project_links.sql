-- 서로 다른 폴더의 아이템 사이 연결. project_item_deps와 같은 모양.
CREATE TABLE cross_project_links (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  from_item_id INTEGER NOT NULL REFERENCES project_items(id) ON DELETE CASCADE,
  to_item_id INTEGER NOT NULL REFERENCES project_items(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  UNIQUE (from_item_id, to_item_id)
);
CREATE INDEX idx_cross_links_from ON cross_project_links(from_item_id);
CREATE INDEX idx_cross_links_to ON cross_project_links(to_item_id);

-- 보고 있는 폴더의 보드에서 다른 폴더 아이템이 놓인 위치. vault에는 쓰지 않는다.
CREATE TABLE cross_link_positions (
  project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  item_id INTEGER NOT NULL REFERENCES project_items(id) ON DELETE CASCADE,
  pos_x REAL NOT NULL,
  pos_y REAL NOT NULL,
  updated_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  PRIMARY KEY (project_id, item_id)
);
