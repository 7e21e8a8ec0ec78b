-- 연도별로 받아 둔 공휴일. payload는 date와 name을 가진 객체의 JSON 배열.
CREATE TABLE holiday_cache (
  year INTEGER PRIMARY KEY,
  payload TEXT NOT NULL,
  count INTEGER NOT NULL,
  fetched_at TEXT NOT NULL
);
