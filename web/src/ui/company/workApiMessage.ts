/// The text a work-API view shows for a failure.
export function workApiMessage(failure: unknown): string {
  return (failure instanceof Error && failure.message) || '요청에 실패했습니다.'
}
