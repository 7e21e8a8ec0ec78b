import { EditorView, WidgetType } from '@codemirror/view'
import { toggleTaskAt } from '../taskMarker'

/// The box of a task item; a click toggles its marker in the text.
export class TaskCheckboxWidget extends WidgetType {
  constructor(readonly checked: boolean) {
    super()
  }

  eq(other: TaskCheckboxWidget): boolean {
    return other.checked === this.checked
  }

  toDOM(view: EditorView): HTMLElement {
    const box = document.createElement('input')
    box.type = 'checkbox'
    box.className = 'cm-md-task-checkbox'
    box.checked = this.checked
    // The press is swallowed so the editor keeps its cursor where it was.
    box.addEventListener('mousedown', (event) => event.preventDefault())
    box.addEventListener('click', (event) => {
      event.preventDefault()
      toggleTaskAt(view, view.posAtDOM(box))
    })
    return box
  }

  ignoreEvent(): boolean {
    return true
  }
}
