/// How calendar entries name the todo card they come from.

export const TODO_CALENDAR_PREFIX = 'todo:'

export function isTodoCalendarSource(sourceId: string): boolean {
  return sourceId.startsWith(TODO_CALENDAR_PREFIX)
}
