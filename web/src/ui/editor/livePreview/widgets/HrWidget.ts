import { WidgetType } from '@codemirror/view'

/// A horizontal rule drawn in place of its "---" line.
export class HrWidget extends WidgetType {
  eq(): boolean {
    return true
  }

  toDOM(): HTMLElement {
    const rule = document.createElement('span')
    rule.className = 'cm-md-hr'
    return rule
  }

  ignoreEvent(): boolean {
    return true
  }
}
