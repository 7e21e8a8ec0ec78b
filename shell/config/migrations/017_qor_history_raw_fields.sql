-- 서비스의 원래 필드(com_cd, client_cd, class)를 받은 그대로 다시 저장해 나중에 살펴볼 수 있게 한다.
DROP TABLE IF EXISTS qor_history;

CREATE TABLE qor_history (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  date TEXT NOT NULL, -- YYYY-MM-DD, 한국 표준시
  time TEXT NOT NULL, -- HH:MM:SS, 한국 표준시
  com_cd TEXT,
  client_cd TEXT,
  cmd TEXT,
  model TEXT,
  class TEXT,
  menu TEXT -- 등록된 메뉴 이름, 없으면 NULL(화면은 cmd를 보여 준다)
);
CREATE INDEX idx_qor_history_date ON qor_history(date, time);

-- 모든 날짜를 처음부터 다시 받도록 동기화 기록을 비운다.
DELETE FROM qor_history_sync;
