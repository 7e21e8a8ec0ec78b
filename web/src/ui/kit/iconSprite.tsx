/// Icons that long lists repeat, drawn once out of sight and placed by reference: each copy then
/// costs two elements instead of the icon's whole drawing.
import type { LucideIcon } from 'lucide-react'

/// The drawings of `icons`, each under the id `prefix` followed by its name, out of sight; render it
/// once beside the copies.
export function IconSprite({ icons, prefix, className }: { icons: Record<string, LucideIcon>; prefix: string; className: string }) {
  return (
    <svg className={className} width={0} height={0} aria-hidden="true" style={{ position: 'absolute' }}>
      <defs>
        {Object.entries(icons).map(([name, Icon]) => (
          // The fill comes from each copy, so one drawing serves an outlined and a filled icon; the
          // drawing takes the size of the copy that refers to it.
          <Icon key={name} id={prefix + name} fill="inherit" width="100%" height="100%" />
        ))}
      </defs>
    </svg>
  )
}

export interface SpriteIconProps {
  /// The id of the drawing in a sprite on the page.
  id: string
  /// The stylesheet's class that gives the copy its size and fill (unfilled unless it fills it).
  className: string
}

/// One copy of a sprite's icon. Size and fill come from the stylesheet, so each copy carries no more
/// than its class and its reference.
export function SpriteIcon({ id, className }: SpriteIconProps) {
  return (
    <svg className={`lucide ${className}`} aria-hidden="true">
      <use href={`#${id}`} />
    </svg>
  )
}
