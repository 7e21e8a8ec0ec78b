/// Hands the note generators to the data facade, which forwards organising, titles and todo lists.
import { noteGeneration } from '../../data/ports/assistantServices'
import { generateNoteTitle, generateTodoChecklist, organizeMeetingNotes } from './noteGeneration'

export function connectNoteGeneration(): () => void {
  return noteGeneration.provide({ organizeMeetingNotes, generateTodoChecklist, generateNoteTitle })
}
