/// The board's one door to the card editor: the board hands it the open card, its frame and the
/// board's callbacks; the editor behind it owns the editing.
import { BoardItemEditor, type BoardItemEditorProps } from '../cardEditor/BoardItemEditor'

export type BoardEditorHostProps = BoardItemEditorProps

export function BoardEditorHost(props: BoardEditorHostProps) {
  return <BoardItemEditor {...props} />
}
