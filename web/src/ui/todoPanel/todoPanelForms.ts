/// What the panel has open besides its lists, and how its lists start changes.

/// At most one form is open at a time.
export type TodoPanelForm =
  | { kind: 'add' }
  | { kind: 'edit-inbox'; itemId: number }
  | { kind: 'edit-card'; itemId: number }
  | { kind: 'add-entry'; itemId: number }
  | { kind: 'edit-entry'; itemId: number; index: number }

export interface TodoPanelControls {
  busy: boolean
  doneOpen: boolean
  /// Today's date for the rows' due chips, read once per drawing of the list.
  today: string
  /// The open rows drawn from the start (a todo, or a card's head or entry), and the height
  /// standing in for the rest.
  rows: { shown: number; restHeight: number }
  form: TodoPanelForm | null
  setForm(form: TodoPanelForm | null): void
  toggleDone(): void
  /// Runs a change through the panel's one runner.
  run(operation: () => Promise<unknown>): void
  /// Asks first; "삭제" runs the change.
  ask(question: string, operation: () => Promise<unknown>): void
}

export function isForm(form: TodoPanelForm | null, kind: TodoPanelForm['kind'], itemId?: number, index?: number): boolean {
  if (!form || form.kind !== kind) return false
  if (itemId !== undefined && (!('itemId' in form) || form.itemId !== itemId)) return false
  return index === undefined || (form.kind === 'edit-entry' && form.index === index)
}
