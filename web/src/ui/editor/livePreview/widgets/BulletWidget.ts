import { WidgetType } from '@codemirror/view'
import { bulletChar } from '../layout'

/// The bullet of a "-", "*" or "+" list item, by nesting depth.
export class BulletWidget extends WidgetType {
  constructor(readonly depth: number) {
    super()
  }

  eq(other: BulletWidget): boolean {
    return other.depth === this.depth
  }

  toDOM(): HTMLElement {
    const bullet = document.createElement('span')
    bullet.className = 'cm-md-bullet'
    bullet.textContent = bulletChar(this.depth)
    return bullet
  }

  ignoreEvent(): boolean {
    return true
  }
}
