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
  size: number
  className?: string
  fill?: string
}

/// One copy of a sprite's icon, `size` pixels square, unfilled unless `fill` says otherwise.
export function SpriteIcon({ id, size, className, fill = 'none' }: SpriteIconProps) {
  return (
    <svg className={className ? `lucide ${className}` : 'lucide'} width={size} height={size} fill={fill} aria-hidden="true">
      <use href={`#${id}`} width="100%" height="100%" />
    </svg>
  )
}
