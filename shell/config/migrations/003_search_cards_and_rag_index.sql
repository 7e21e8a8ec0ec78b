-- 아이템에 붙은 검색 결과 카드. sources는 JSON 배열.
CREATE TABLE project_item_search_cards (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  item_id INTEGER NOT NULL REFERENCES project_items(id) ON DELETE CASCADE,
  keyword TEXT NOT NULL DEFAULT '',
  title TEXT NOT NULL DEFAULT '',
  summary TEXT NOT NULL DEFAULT '',
  query TEXT NOT NULL DEFAULT '',
  sources TEXT NOT NULL DEFAULT '[]',
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX idx_search_cards_item ON project_item_search_cards(item_id);

-- 아이템별 검색 색인 상태. 외래 키 없음: 색인 코드가 직접 지운다.
CREATE TABLE item_rag_index (
  item_id INTEGER PRIMARY KEY,
  content_hash TEXT NOT NULL,
  chunk_count INTEGER NOT NULL DEFAULT 0,
  indexed_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);

-- 아이템 본문 조각의 임베딩 벡터(텍스트). 외래 키 없음.
CREATE TABLE item_embeddings (
  item_id INTEGER NOT NULL,
  chunk_idx INTEGER NOT NULL,
  embedding TEXT NOT NULL,
  PRIMARY KEY (item_id, chunk_idx)
);
