/// Empty room for the open rows not drawn yet, below those drawn.
export function RowsToCome({ height }: { height: number }) {
  return height > 0 ? <div className="task-todo-rest" aria-hidden style={{ height, flexShrink: 0 }} /> : null
}
