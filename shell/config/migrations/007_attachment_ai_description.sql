-- 비전 모델이 만든 이미지 설명. 검색 분석이 본문처럼 읽는다.
ALTER TABLE attachments ADD COLUMN description TEXT;
