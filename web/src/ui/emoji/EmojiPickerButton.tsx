import { Smile } from 'lucide-react'
import { useEffect, useRef, useState, type MouseEvent } from 'react'
import { CATEGORIES, POPUP_WIDTH } from './emojiCatalog'

const EDGE = 8
const GAP = 4

/// Where the popup opens below a button: under its left edge, kept 8 px inside the window.
export function pickerPosition(button: { left: number; bottom: number }, windowWidth: number): { top: number; left: number } {
  return {
    top: button.bottom + GAP,
    left: Math.max(EDGE, Math.min(button.left, windowWidth - POPUP_WIDTH - EDGE)),
  }
}

// Presses inside the picker must not take the focus from the field being edited.
const keepFocus = (event: MouseEvent) => event.preventDefault()

export interface EmojiPickerButtonProps {
  onPick: (emoji: string) => void
  title?: string
  size?: number
}

/// A smiley button that opens a popup of emoji; each pick is handed over and the popup stays open.
export function EmojiPickerButton({ onPick, title = '이모지 삽입', size = 14 }: EmojiPickerButtonProps) {
  const wrapRef = useRef<HTMLSpanElement>(null)
  const buttonRef = useRef<HTMLButtonElement>(null)
  const [position, setPosition] = useState<{ top: number; left: number } | null>(null)
  const [tab, setTab] = useState(0)

  useEffect(() => {
    if (!position) return
    const onPress = (event: globalThis.MouseEvent) => {
      if (!wrapRef.current?.contains(event.target as Node)) setPosition(null)
    }
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setPosition(null)
    }
    document.addEventListener('mousedown', onPress)
    window.addEventListener('keydown', onKey)
    return () => {
      document.removeEventListener('mousedown', onPress)
      window.removeEventListener('keydown', onKey)
    }
  }, [position])

  const toggle = () => {
    if (position) {
      setPosition(null)
      return
    }
    const box = buttonRef.current!.getBoundingClientRect()
    setPosition(pickerPosition(box, window.innerWidth))
  }

  return (
    <span className="emoji-picker-wrap" ref={wrapRef}>
      <button
        ref={buttonRef}
        type="button"
        className="emoji-picker-btn"
        title={title}
        aria-label={title}
        onMouseDown={keepFocus}
        onClick={toggle}
      >
        <Smile size={size} />
      </button>
      {position && (
        <div className="emoji-picker-popup" style={{ top: position.top, left: position.left }} onMouseDown={keepFocus}>
          <div className="emoji-picker-tabs">
            {CATEGORIES.map((category, index) => (
              <button
                key={category.label}
                type="button"
                className={`emoji-picker-tab${index === tab ? ' active' : ''}`}
                onClick={() => setTab(index)}
              >
                {category.label}
              </button>
            ))}
          </div>
          <div className="emoji-picker-grid">
            {CATEGORIES[tab].emoji.map((emoji) => (
              <button key={emoji} type="button" className="emoji-picker-cell" onClick={() => onPick(emoji)}>
                {emoji}
              </button>
            ))}
          </div>
        </div>
      )}
    </span>
  )
}
