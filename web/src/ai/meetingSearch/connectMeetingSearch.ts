/// Hands the live web search of memos to the data facade.
import { meetingSearch } from '../../data/ports/assistantServices'
import { runMeetingSearchDetail } from './meetingDetail'
import { runMeetingSearch } from './meetingSearch'

export function connectMeetingSearch(): () => void {
  return meetingSearch.provide({ runMeetingSearch, runMeetingSearchDetail })
}
