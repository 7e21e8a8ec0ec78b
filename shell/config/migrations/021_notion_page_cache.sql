-- Notion 페이지 캐시. Notion 연결을 끊으면 모든 행을 지운다.
CREATE TABLE notion_page_cache (
  page_id TEXT PRIMARY KEY, -- 하이픈 없는 32자리 16진수
  title TEXT NOT NULL,
  url TEXT NOT NULL, -- 비어 있을 수 있다
  markdown TEXT NOT NULL, -- Notion 마크다운 그대로
  last_edited TEXT NOT NULL, -- 비어 있을 수 있다
  fetched_at TEXT NOT NULL -- 로컬 시각(ISO), 신선도와 최근 목록 순서
);
