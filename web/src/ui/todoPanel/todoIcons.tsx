/// The icons each todo row and card head repeats, drawn once by the panel.
import { Plus, Trash2 } from 'lucide-react'
import { IconSprite, SpriteIcon } from '../kit/iconSprite'

const ICONS = { add: Plus, delete: Trash2 }

const ID_PREFIX = 'task-todo-icon-'

/// The drawings the rows' icons refer to; the panel renders it once.
export function TodoIconSprite() {
  return <IconSprite icons={ICONS} prefix={ID_PREFIX} className="task-todo-icon-sprite" />
}

/// A row button's icon, sized by the stylesheet (`.task-todo-icon`).
export function TodoIcon({ name }: { name: keyof typeof ICONS }) {
  return <SpriteIcon id={ID_PREFIX + name} className="task-todo-icon" />
}
