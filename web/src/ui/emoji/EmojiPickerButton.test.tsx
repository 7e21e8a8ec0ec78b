// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react'
import { useRef, useState } from 'react'
import { afterEach, describe, expect, it } from 'vitest'
import { insertAtCaret } from '../workspace/insertAtCaret'
import { EmojiPickerButton, pickerPosition } from './EmojiPickerButton'

afterEach(cleanup)

describe('picker position', () => {
  it.each([
    ['right edge of a 300 px window', 250, 300, 20],
    ['left edge', 2, 1200, 8],
    ['room to spare', 100, 1200, 100],
  ])('%s', (_, left, windowWidth, expected) => {
    expect(pickerPosition({ left, bottom: 40 }, windowWidth)).toEqual({ top: 44, left: expected })
  })
})

function Field() {
  const [value, setValue] = useState('ab')
  const input = useRef<HTMLInputElement>(null)
  return (
    <>
      <input ref={input} aria-label="field" value={value} onChange={(event) => setValue(event.target.value)} />
      <EmojiPickerButton onPick={(emoji) => setValue(insertAtCaret(input.current!, emoji))} />
      <p>outside</p>
    </>
  )
}

describe('emoji picker', () => {
  it('inserts several picks at the caret, keeps the focus, and closes only on outside press or Escape', async () => {
    render(<Field />)
    const field = screen.getByLabelText<HTMLInputElement>('field')
    field.focus()
    field.setSelectionRange(1, 1)
    const button = screen.getByLabelText('이모지 삽입')
    // The press does not move the focus away from the field.
    expect(fireEvent.mouseDown(button)).toBe(false)
    await act(async () => fireEvent.click(button))
    for (const emoji of ['🔥', '🚀', '❤️']) await act(async () => fireEvent.click(screen.getByText(emoji)))
    expect(field.value).toBe('a🔥🚀❤️b')
    expect(document.activeElement).toBe(field)
    await act(async () => fireEvent.click(screen.getByText('자연')))
    expect(screen.getByText('🌱')).toBeTruthy()
    await act(async () => fireEvent.mouseDown(screen.getByText('outside')))
    expect(document.querySelector('.emoji-picker-popup')).toBeNull()
    // The chosen tab is kept while the button stays mounted.
    await act(async () => fireEvent.click(button))
    expect(document.querySelector('.emoji-picker-tab.active')!.textContent).toBe('자연')
    await act(async () => fireEvent.keyDown(window, { key: 'Escape' }))
    expect(document.querySelector('.emoji-picker-popup')).toBeNull()
  })
})
