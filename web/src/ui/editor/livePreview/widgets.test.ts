// @vitest-environment jsdom
import { EditorSelection, EditorState } from '@codemirror/state'
import { EditorView } from '@codemirror/view'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { installFakeBridge } from '../../../host/testing/fakeBridge'
import { noteMarkdown } from '../noteMarkdown'
import { fullyParsed } from '../testing/fullyParsed'
import '../testing/mountEditor'
import { setEditorFocus } from './editorFocus'
import { imageDeleteHandlerFacet } from './imageDeleteHandler'
import { moveImage } from './imageDrag'
import { imageTextModeField } from './imageTextMode'
import { markdownLivePreview } from './markdownLivePreview'
import { tableRowLine } from './widgets/TableWidget'
import { subscribeImageDescModal } from '../../imageDescription/imageDescSignal'
import { WAIT_LIMIT_MS } from '../../../host/testing/waitLimit'
import { exportAttachmentImage } from '../../imageExport/saveImageFile'

// Saving the file is the export helpers' concern; here it answers as the test says.
vi.mock('../../imageExport/saveImageFile', () => ({ exportAttachmentImage: vi.fn() }))

const views: EditorView[] = []
afterEach(() => {
  for (const view of views.splice(0)) {
    view.destroy()
    view.dom.remove()
  }
})

function viewOf(doc: string, onImageDelete = vi.fn()): EditorView {
  const parent = document.createElement('div')
  document.body.append(parent)
  const view = new EditorView({
    parent,
    state: fullyParsed(
      EditorState.create({
        doc,
        extensions: [noteMarkdown(), markdownLivePreview(), imageDeleteHandlerFacet.of(onImageDelete)],
      }),
    ),
  })
  views.push(view)
  return view
}

const text = (view: EditorView) => view.state.doc.toString()
// jsdom cannot focus a content-editable element; tell the state what the focus notifier would.
const focus = (view: EditorView) => view.dispatch({ effects: setEditorFocus.of(true) })
const click = (element: Element) => element.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }))

describe('task boxes', () => {
  it.each([
    ['- [ ] buy milk\n- [x] done', 0, '- [x] buy milk\n- [x] done'],
    ['- [ ] buy milk\n  - [X] nested', 1, '- [ ] buy milk\n  - [ ] nested'],
  ])('ticking box %#2 of %j changes only its marker', (doc, index, result) => {
    const view = viewOf(doc)
    const boxes = view.dom.querySelectorAll<HTMLInputElement>('input.cm-md-task-checkbox')
    expect(boxes).toHaveLength(2)
    const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true })
    boxes[index].dispatchEvent(press)
    expect(press.defaultPrevented).toBe(true)
    click(boxes[index])
    expect(text(view)).toBe(result)
  })
})

describe('image widget', () => {
  const IMAGE = '![cat](/attachments/2025-01/cat.png)'

  it.each([
    [`before\n${IMAGE}\nafter`, 'before\nafter'],
    [`before\nsee ${IMAGE} here`, 'before\nsee  here'],
    [`before\n${IMAGE}`, 'before\n'],
  ])('delete in %j leaves %j and tells the handler', (doc, result) => {
    const onImageDelete = vi.fn()
    const view = viewOf(doc, onImageDelete)
    click(view.dom.querySelector('button[title="이미지 삭제"]')!)
    expect(text(view)).toBe(result)
    expect(onImageDelete).toHaveBeenCalledWith('/attachments/2025-01/cat.png', result)
  })

  it('opens the description dialog with the markdown address, the display address and the alt text', () => {
    const requests: unknown[] = []
    const unsubscribe = subscribeImageDescModal((request) => requests.push(request))
    const view = viewOf(IMAGE)
    click(view.dom.querySelector('button[title="AI가 분석한 이미지 설명·텍스트 보기"]')!)
    unsubscribe()
    const display = view.dom.querySelector('img.md-attachment')?.getAttribute('src')
    expect(requests).toEqual([{ url: '/attachments/2025-01/cat.png', fetchSrc: display, alt: 'cat' }])
    expect(text(view)).toBe(IMAGE)
  })

  it.each([
    ['a saved file', () => Promise.resolve('saved' as const), '저장됨', 1500],
    ['a failed save', () => Promise.reject(new Error('디스크 가득 참')), '저장 실패', 2500],
  ])('after %s the save button says so, then returns to its label', async (_name, outcome, label, ms) => {
    vi.useFakeTimers({ toFake: ['setTimeout'] })
    try {
      vi.mocked(exportAttachmentImage).mockImplementation(outcome)
      const view = viewOf(IMAGE)
      const save = view.dom.querySelector<HTMLButtonElement>('button[title="이미지 파일로 저장"]')!
      click(save)
      expect(save.textContent).toBe('저장 중…')
      click(save)
      await vi.advanceTimersByTimeAsync(0)
      expect(save.textContent).toBe(label)
      expect(vi.mocked(exportAttachmentImage)).toHaveBeenCalledTimes(1)
      expect(vi.mocked(exportAttachmentImage).mock.calls[0][0]).toMatchObject({ markdownUrl: '/attachments/2025-01/cat.png', alt: 'cat' })
      if (label === '저장 실패') expect(save.title).toBe('디스크 가득 참')
      vi.advanceTimersByTime(ms - 1)
      expect(save.textContent).toBe(label)
      vi.advanceTimersByTime(1)
      expect([save.textContent, save.title]).toEqual(['저장하기', '이미지 파일로 저장'])
    } finally {
      vi.mocked(exportAttachmentImage).mockReset()
      vi.useRealTimers()
    }
  })

  it('shows its source until the cursor leaves the line', async () => {
    const view = viewOf(`${IMAGE}\nnext line`)
    expect(view.dom.querySelector('img.md-attachment')?.getAttribute('data-original')).toBe('/attachments/2025-01/cat.orig.png')
    focus(view)
    click(view.dom.querySelector('button[title="마크다운 원문 보기"]')!)
    expect(view.state.selection.main.head).toBe(0)
    expect(view.dom.querySelector('.cm-md-image-wrap')).toBeNull()
    expect(view.contentDOM.textContent).toContain(IMAGE)

    view.dispatch({ selection: EditorSelection.cursor(text(view).length) })
    await Promise.resolve()
    expect(view.state.field(imageTextModeField)).toBeNull()
    expect(view.dom.querySelector('.cm-md-image-wrap')).not.toBeNull()
  })

  it('gets no source for an address outside the attachments folder', () => {
    const view = viewOf('![x](/attachments/../../secret.png)')
    const image = view.dom.querySelector('img.cm-md-image')!
    expect(image.hasAttribute('src')).toBe(false)
    expect(image.classList.contains('md-attachment')).toBe(false)
  })

  it.each([
    ['A\nB ![i](x.png)\nC', 0, '![i](x.png)A\nB \nC', 11],
    ['A\nB ![i](x.png)\nC', 17, 'A\nB \nC![i](x.png)', 17],
    ['A\nB ![i](x.png)\nC', 4, 'A\nB ![i](x.png)\nC', 0],
    ['A\nB ![i](x.png)\nC', 15, 'A\nB ![i](x.png)\nC', 0],
  ])('moving the image of %j to %i gives %j', (doc, drop, result, cursor) => {
    const view = viewOf(doc)
    moveImage(view, 4, 15, drop)
    expect(text(view)).toBe(result)
    expect(view.state.selection.main.head).toBe(cursor)
  })
})

describe('tables', () => {
  it.each([
    [0, 1],
    [1, 3],
    [2, 4],
    [5, 6],
  ])('row %i maps to source line %i', (row, line) => expect(tableRowLine(1, row, 6)).toBe(line))

  it('a press on a body row shows the source with the cursor at that row’s end', () => {
    const doc = '| a | b |\n| - | - |\n| 1 | 2 |\n| 3 | 4 |\n\nafter'
    const view = viewOf(doc)
    focus(view)
    view.dispatch({ selection: EditorSelection.cursor(doc.length) })
    const rows = view.dom.querySelectorAll('.cm-md-table tr')
    expect(rows).toHaveLength(3)
    const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true })
    rows[2].querySelector('td')!.dispatchEvent(press)
    expect(press.defaultPrevented).toBe(true)
    expect(view.state.selection.main.head).toBe(view.state.doc.line(4).to)
    expect(view.dom.querySelector('.cm-md-table')).toBeNull()
  })
})

describe('links', () => {
  it.each([
    ['a plain click', {}, ['https://www.example.com']],
    ['a Ctrl-click', { ctrlKey: true }, []],
  ])('%s on a bare address opens %j', async (_, modifiers, opened) => {
    const bridge = installFakeBridge()
    const urls: string[] = []
    bridge.handle('plugin:opener|open_url', (payload) => void urls.push((payload as { url: string }).url))
    try {
      const view = viewOf('visit www.example.com today\n')
      const link = view.dom.querySelector<HTMLElement>('.cm-md-link')!
      expect(link.dataset.url).toBe('https://www.example.com')
      const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0, ...modifiers })
      link.dispatchEvent(press)
      link.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, ...modifiers }))
      await vi.waitFor(() => expect(bridge.calls.length).toBe(opened.length), WAIT_LIMIT_MS)
      expect(urls).toEqual(opened)
      if (opened.length) expect(press.defaultPrevented).toBe(true)
    } finally {
      bridge.uninstall()
    }
  })
})
