-- 할 일 패널의 전역 할 일을 담는 숨은 시스템 폴더 표시.
ALTER TABLE projects ADD COLUMN system INTEGER NOT NULL DEFAULT 0;

-- 할 일 패널의 달력에 아이템을 보여 줄지.
ALTER TABLE project_items ADD COLUMN show_on_calendar INTEGER NOT NULL DEFAULT 0;
