// @vitest-environment jsdom
import { EditorSelection } from '@codemirror/state'
import { act } from 'react'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { openFindInActiveEditor, selectAllInActiveEditor } from './activeEditor'
import { REBUILD_DEBOUNCE_MS } from './savedTermHighlight'
import { mountEditor, type MountedEditor } from './testing/mountEditor'

const mounted: MountedEditor[] = []
function mount(...args: Parameters<typeof mountEditor>): MountedEditor {
  const editor = mountEditor(...args)
  mounted.push(editor)
  return editor
}
afterEach(() => {
  for (const editor of mounted.splice(0)) editor.unmount()
})

function select(editor: MountedEditor, from: number, to = from): void {
  act(() => editor.view.dispatch({ selection: EditorSelection.single(from, to) }))
}

function press(target: Element, key: string, init: KeyboardEventInit = {}): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init })
  act(() => void target.dispatchEvent(event))
  return event
}

function type(input: HTMLInputElement, text: string): void {
  // React listens for the native setter's input event.
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!
  act(() => {
    setter.call(input, text)
    input.dispatchEvent(new Event('input', { bubbles: true }))
  })
}

const bar = (editor: MountedEditor) => editor.host.querySelector<HTMLElement>('.editor-find-bar')
const searchInput = (editor: MountedEditor) => editor.host.querySelector<HTMLInputElement>('.editor-find-input')!
const count = (editor: MountedEditor) => editor.host.querySelector('.editor-find-count')!.textContent
const button = (editor: MountedEditor, title: string) =>
  editor.host.querySelector<HTMLButtonElement>(`.editor-find-bar button[title="${title}"]`)!
const selected = (editor: MountedEditor) => {
  const { from, to } = editor.view.state.selection.main
  return [from, to]
}

describe('find bar', () => {
  it('opens prefilled with a short selection and focused', () => {
    const editor = mount({ value: 'apple pie, apple tart' })
    select(editor, 0, 5)
    act(() => editor.handle.openFind())
    expect(bar(editor)).not.toBeNull()
    expect(searchInput(editor).value).toBe('apple')
    expect(document.activeElement).toBe(searchInput(editor))
    expect(count(editor)).toBe('1/2')
  })

  it('keeps the previous search text for a selection over 100 characters', () => {
    const long = 'x'.repeat(120)
    const editor = mount({ value: `word ${long}` })
    act(() => editor.handle.openFind())
    type(searchInput(editor), 'word')
    press(searchInput(editor), 'Escape')
    expect(bar(editor)).toBeNull()
    select(editor, 5, 125)
    act(() => openFindInActiveEditor())
    expect(searchInput(editor).value).toBe('word')
  })

  it('typing selects the first match from the cursor on, wrapping; no match shows 없음', () => {
    const editor = mount({ value: 'cat dog cat dog' })
    select(editor, 6)
    act(() => editor.handle.openFind())
    type(searchInput(editor), 'CAT')
    expect(selected(editor)).toEqual([8, 11])
    expect(count(editor)).toBe('2/2')
    type(searchInput(editor), 'dog')
    expect(selected(editor)).toEqual([12, 15])

    type(searchInput(editor), 'bird')
    expect(count(editor)).toBe('없음')
    expect(searchInput(editor).classList.contains('is-empty')).toBe(true)
    expect(button(editor, '다음 (Enter)').disabled).toBe(false)
    type(searchInput(editor), '')
    expect(count(editor)).toBe('')
    expect(button(editor, '다음 (Enter)').disabled).toBe(true)
  })

  it('next and previous wrap around; a selection off every match counts as -', () => {
    const editor = mount({ value: 'ab ab ab' })
    act(() => editor.handle.openFind())
    type(searchInput(editor), 'ab')
    expect(selected(editor)).toEqual([0, 2])
    press(searchInput(editor), 'Enter', { shiftKey: true })
    expect(selected(editor)).toEqual([6, 8])
    press(searchInput(editor), 'Enter')
    expect(selected(editor)).toEqual([0, 2])
    act(() => button(editor, '다음 (Enter)').click())
    expect(count(editor)).toBe('2/3')
    select(editor, 2)
    expect(count(editor)).toBe('-/3')
  })

  it('replaces the current match, then all, and Escape closes back to the editor', () => {
    const onChange = vi.fn()
    const editor = mount({ value: 'one two one two one', onChange })
    act(() => editor.handle.openFind())
    type(searchInput(editor), 'one')
    const replace = editor.host.querySelectorAll<HTMLInputElement>('.editor-find-input')[1]
    type(replace, '1')
    press(replace, 'Enter')
    expect(editor.view.state.doc.toString()).toBe('1 two one two one')
    act(() => button(editor, '모든 매치를 한 번에 바꾸기').click())
    expect(editor.view.state.doc.toString()).toBe('1 two 1 two 1')
    expect(onChange).toHaveBeenLastCalledWith('1 two 1 two 1')
    press(searchInput(editor), 'Escape')
    expect(bar(editor)).toBeNull()
    expect(editor.view.hasFocus).toBe(true)
  })

  it('keeps its keys from the editor and from its hosts', () => {
    const hostKeys = vi.fn()
    const editor = mount({ value: 'text' })
    editor.host.addEventListener('keydown', hostKeys)
    act(() => editor.handle.openFind())
    press(searchInput(editor), 'a', { ctrlKey: true })
    const composing = press(searchInput(editor), 'Enter', { isComposing: true })
    expect(composing.defaultPrevented).toBe(false)
    expect(hostKeys).not.toHaveBeenCalled()
  })

  it('opens with Mod+F from the editor', () => {
    const editor = mount({ value: 'text' })
    press(editor.view.contentDOM, 'f', { ctrlKey: true })
    expect(bar(editor)).not.toBeNull()
  })
})

describe('paste and drop', () => {
  function clipboardEvent(type: 'paste' | 'drop', files: File[], text = ''): Event {
    const event = new Event(type, { bubbles: true, cancelable: true })
    const items = [
      ...(text ? [{ kind: 'string', type: 'text/plain', getAsFile: () => null }] : []),
      ...files.map((file) => ({ kind: 'file', type: file.type, getAsFile: () => file })),
    ]
    const data = { items, files, types: text ? ['text/plain'] : ['Files'], getData: () => text }
    Object.defineProperty(event, type === 'paste' ? 'clipboardData' : 'dataTransfer', { value: data })
    return event
  }

  it.each(['paste', 'drop'] as const)('a %s of text and an image passes only the image on', (kind) => {
    const onImageFiles = vi.fn()
    const editor = mount({ value: 'note', onImageFiles })
    const image = new File(['png'], 'a.png', { type: 'image/png' })
    const other = new File(['txt'], 'a.txt', { type: 'text/plain' })
    const event = clipboardEvent(kind, [other, image], 'pasted text')
    act(() => void editor.view.contentDOM.dispatchEvent(event))
    expect(onImageFiles).toHaveBeenCalledWith([image])
    expect(event.defaultPrevented).toBe(true)
    expect(editor.view.state.doc.toString()).toBe('note')
  })

  it('asks isImageFile which files count', () => {
    const onImageFiles = vi.fn()
    const editor = mount({ onImageFiles, isImageFile: (file) => file.name.endsWith('.heic') })
    const heic = new File(['x'], 'a.heic')
    act(() => void editor.view.contentDOM.dispatchEvent(clipboardEvent('paste', [heic, new File(['y'], 'b.png', { type: 'image/png' })])))
    expect(onImageFiles).toHaveBeenCalledWith([heic])
  })

  it('leaves a paste of plain text to the editor', () => {
    const onImageFiles = vi.fn()
    const editor = mount({ onImageFiles })
    const event = clipboardEvent('paste', [], 'hello')
    act(() => void editor.view.contentDOM.dispatchEvent(event))
    expect(onImageFiles).not.toHaveBeenCalled()
  })
})

describe('following value', () => {
  it('ignores the text it just reported and applies only what the host appended', () => {
    const onChange = vi.fn()
    const editor = mount({ value: 'hello', onChange })
    act(() => editor.handle.insertAtCursor('> '))
    expect(onChange).toHaveBeenLastCalledWith('> hello')
    editor.rerender({ value: '> hello' })
    expect(onChange).toHaveBeenCalledTimes(1)

    select(editor, 4)
    editor.rerender({ value: '> hello world' })
    expect(editor.view.state.doc.toString()).toBe('> hello world')
    expect(selected(editor)).toEqual([4, 4])
    expect(onChange).toHaveBeenLastCalledWith('> hello world')
  })
})

describe('keys and menus', () => {
  it('Shift+Enter inserts a line break unless onSearchTrigger takes it', () => {
    const editor = mount({ value: 'ab' })
    select(editor, 1)
    press(editor.view.contentDOM, 'Enter', { shiftKey: true })
    expect(editor.view.state.doc.toString()).toBe('a\nb')

    const onSearchTrigger = vi.fn()
    editor.rerender({ onSearchTrigger })
    press(editor.view.contentDOM, 'Enter', { shiftKey: true })
    expect(onSearchTrigger).toHaveBeenCalledWith(2)
    expect(editor.view.state.doc.toString()).toBe('a\nb')
  })

  it('the context menu is the host’s only over a selection', () => {
    const onContextMenu = vi.fn()
    const editor = mount({ value: 'some text', onContextMenu })
    const menu = () => {
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 5, clientY: 7 })
      act(() => void editor.view.contentDOM.dispatchEvent(event))
      return event.defaultPrevented
    }
    expect(menu()).toBe(false)
    select(editor, 0, 4)
    expect(menu()).toBe(true)
    expect(onContextMenu).toHaveBeenCalledWith({ x: 5, y: 7 })
  })

  it('Ctrl+A routing selects the whole document of the editor focused last', () => {
    const first = mount({ value: 'first note' })
    const second = mount({ value: 'second' })
    act(() => first.view.focus())
    expect(selectAllInActiveEditor()).toBe(true)
    expect(selected(first)).toEqual([0, 10])
    expect(selected(second)).toEqual([0, 0])
    first.unmount()
    second.unmount()
    mounted.length = 0
    expect(selectAllInActiveEditor()).toBe(false)
    expect(openFindInActiveEditor()).toBe(false)
  })
})

describe('dictation hooks', () => {
  it.each([
    ['say|next', ' hello ', 'say hello next'],
    ['say |next', 'hello', 'say hello next'],
    ['|', '  hello  ', 'hello'],
    ['a|b', '   ', 'ab'],
  ])('in %j a transcript %j gives %j', (text, transcript, result) => {
    const editor = mount({ value: text.replace('|', '') })
    select(editor, text.indexOf('|'))
    act(() => editor.handle.insertTranscript(transcript))
    expect(editor.view.state.doc.toString()).toBe(result)
  })

  it('shows the ghost text after the cursor without changing the document', () => {
    const editor = mount({ value: 'ab' })
    select(editor, 1)
    act(() => editor.handle.setVoiceGhost('interim'))
    expect(editor.host.querySelector('.cm-voice-ghost')?.textContent).toBe('interim')
    expect(editor.view.state.doc.toString()).toBe('ab')
    act(() => editor.handle.setVoiceGhost(''))
    expect(editor.host.querySelector('.cm-voice-ghost')).toBeNull()
  })

  it('reports the selection, and an empty one once the editor is gone', () => {
    const editor = mount({ value: 'hello' })
    select(editor, 1, 3)
    expect(editor.handle.getSelection()).toEqual({ from: 1, to: 3, text: 'el' })
    const handle = editor.handle
    editor.unmount()
    mounted.length = 0
    expect(handle.getSelection()).toEqual({ from: 0, to: 0, text: '' })
  })
})

describe('switching slots', () => {
  it('turns live preview off and on without recreating the editor', () => {
    const editor = mount({ value: '# Title\n\n- item' })
    const view = editor.view
    expect(editor.host.querySelector('.cm-md-h1')).not.toBeNull()
    editor.rerender({ livePreview: false })
    expect(editor.host.querySelector('.cm-md-h1, .cm-md-bullet')).toBeNull()
    expect(view.contentDOM.textContent).toContain('# Title')
    editor.rerender({ livePreview: true })
    expect(editor.view).toBe(view)
    expect(editor.host.querySelector('.cm-md-bullet')).not.toBeNull()
  })

  it('highlights saved terms, moves them with edits and rebuilds after a pause', () => {
    vi.useFakeTimers()
    try {
      const editor = mount({ value: 'buy milk today', highlightTerms: [{ keyword: 'milk', id: 7 }] })
      const mark = () => editor.host.querySelector<HTMLElement>('mark.saved-term')
      expect(mark()?.textContent).toBe('milk')
      expect(mark()?.dataset.cardId).toBe('7')
      act(() => editor.view.dispatch({ changes: { from: 0, insert: 'milk: ' } }))
      expect(mark()?.textContent).toBe('milk')
      expect(editor.view.posAtDOM(mark()!)).toBe(10)
      act(() => void vi.advanceTimersByTime(REBUILD_DEBOUNCE_MS))
      expect(editor.view.posAtDOM(mark()!)).toBe(0)
      editor.rerender({ highlightTerms: [] })
      expect(mark()).toBeNull()
    } finally {
      vi.useRealTimers()
    }
  })
})
