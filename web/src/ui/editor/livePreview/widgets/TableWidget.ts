import { EditorSelection } from '@codemirror/state'
import { EditorView, WidgetType } from '@codemirror/view'
import { markdownToHtml } from '../../../markdown/markdownToHtml'

/// The source line of a rendered table row: the header is the first line, body row k (from 1)
/// lies after the delimiter line.
export function tableRowLine(firstLine: number, row: number, lastDocLine: number): number {
  const line = row === 0 ? firstLine : firstLine + row + 1
  return Math.min(line, lastDocLine)
}

// Links and attachment images inside the table keep their own behaviour (browser, lightbox).
function isPageTarget(target: Element): boolean {
  return target.closest('a[href], img.md-attachment') !== null
}

/// A table rendered as in every read-only view; a press on a row puts the cursor at the end of
/// that row's source line, which shows the source again.
export class TableWidget extends WidgetType {
  constructor(readonly source: string) {
    super()
  }

  eq(other: TableWidget): boolean {
    return other.source === this.source
  }

  toDOM(view: EditorView): HTMLElement {
    const table = document.createElement('div')
    table.className = 'cm-md-table md-body'
    table.innerHTML = markdownToHtml(this.source)
    table.addEventListener('mousedown', (event) => {
      const target = event.target as Element
      if (isPageTarget(target)) return
      event.preventDefault()
      const doc = view.state.doc
      const firstLine = doc.lineAt(view.posAtDOM(table)).number
      const row = target.closest('tr')
      const rows = Array.from(table.querySelectorAll('tr'))
      const line = doc.line(tableRowLine(firstLine, row ? Math.max(0, rows.indexOf(row)) : 0, doc.lines))
      view.dispatch({ selection: EditorSelection.cursor(line.to), scrollIntoView: true })
      view.focus()
    })
    return table
  }

  ignoreEvent(): boolean {
    return true
  }
}
