/// Tints a row or screen through `--board-accent`.
import type { CSSProperties } from 'react'

export const accentStyle = (color: string | undefined | null): CSSProperties =>
  ({ '--board-accent': color || 'var(--accent-blue)' }) as CSSProperties
