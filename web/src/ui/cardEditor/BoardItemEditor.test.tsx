// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react'
import { EditorView } from '@codemirror/view'
import { useState } from 'react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api, type ItemInput, type ItemObject } from '../../data/api'
import { itemIndex } from '../../data/ports/assistantServices'
import { shareSync } from '../../data/ports/shareSync'
import { syncPush } from '../../data/ports/syncPush'
import { dispatchSettingsChanged } from '../../data/settings/settingsEvents'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import '../testing/jsdomLayout'
import { eventually } from '../testing/eventually'
import { settle } from '../testing/mount'
import { attachImage } from '../../data/attachments/attachImage'
import { storeItemDraft } from '../../data/draftSaver'
import { AUTOSAVE_DELAY_MS, BoardItemEditor, CLOSE_SAVE_FAILED, STORED_CHANGE_MERGED, STORED_CHANGE_WON, type BoardItemEditorProps } from './BoardItemEditor'
import { DICTATION_NEEDS_KEY } from './useDictation'
import { LOST_CONNECTION } from '../../voice/realtimeVoiceSession'
import { LISTENING_TEXT } from '../../voice/VoiceMemoModal'

// Storing the image itself is the attachment store's concern; here it answers when the test says.
vi.mock('../../data/attachments/attachImage', () => ({ attachImage: vi.fn() }))

vi.setConfig({ testTimeout: 30_000 })

const kit = useTestKit()
let folderId: number
let restorePorts: (() => void)[]
let background: string[]

beforeEach(async () => {
  folderId = (await api.createProject({ name: '작업' })).id
  background = []
  restorePorts = [
    itemIndex.provide({ queueItemReindex: (id) => void background.push(`reindex:${id}`) }),
    syncPush.provide({ requestPushFlush: () => void background.push('push') }),
    shareSync.provide({
      noteContentChanged: () => undefined,
      cancelShareSync: () => undefined,
      flushShareSync: (uid) => void background.push(`share:${uid}`),
    }),
  ]
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
})

afterEach(async () => {
  cleanup()
  // Editors flush as they leave; that work finishes against this test's store.
  await settle()
  vi.useRealTimers()
  vi.mocked(attachImage).mockReset()
  restorePorts.forEach((restore) => restore())
})

interface Opened {
  item: ItemObject
  patches: ItemInput[]
  closes: [number, boolean | undefined][]
  /// Resolves once this many patches were sent and none is still under way.
  sent(count: number): Promise<void>
  /// The next this many saves fail the way the workspace's host reports them.
  failSaves(count: number): void
  /// The board picks up the stored card, as after a reload.
  reloadFromStore(): Promise<void>
  unmount(): void
  frame(): HTMLElement | null
}

async function open(input: ItemInput, extra: Partial<BoardItemEditorProps> = {}): Promise<Opened> {
  const item = await api.createProjectItem(folderId, input)
  const patches: ItemInput[] = []
  const closes: Opened['closes'] = []
  let failing = 0
  let inFlight = 0
  let setItem: (item: ItemObject) => void = () => undefined
  function Board() {
    const [current, set] = useState(item)
    const [shown, setShown] = useState(true)
    setItem = set
    if (!shown) return null
    // Patches and drafts go one way, as through the workspace's controller; a card deleted meanwhile
    // takes no patch.
    const send = async (patch: ItemInput, store: () => Promise<ItemObject | 'gone'>) => {
      if (failing > 0) {
        patches.push(patch)
        failing--
        return null
      }
      inFlight++
      try {
        const saved = await store()
        if (saved === 'gone') return saved
        patches.push(patch)
        set(saved)
        return saved
      } finally {
        inFlight--
      }
    }
    return (
      <BoardItemEditor
        item={current}
        rect={{ x: 0, y: 0, w: 448, h: 504 }}
        onPatchItem={async (id, patch) => {
          const saved = await send(patch, () => api.updateProjectItem(id, patch))
          return saved === 'gone' ? null : saved
        }}
        onSaveDraft={(id, draft, base) => send(draft, () => storeItemDraft(id, draft, base))}
        onClose={(id, discard) => {
          closes.push([id, discard])
          setShown(false)
        }}
        {...extra}
      />
    )
  }
  const view = render(<Board />)
  await settle()
  return {
    item,
    patches,
    closes,
    sent: (count) => eventually(`${count} patches sent and none under way`, () => patches.length >= count && inFlight === 0),
    failSaves: (count) => void (failing = count),
    async reloadFromStore() {
      const stored = await api.getProjectItem(item.id)
      act(() => setItem(stored))
      await settle()
    },
    unmount: () => view.unmount(),
    frame: () => document.querySelector<HTMLElement>('.board-card-editor'),
  }
}

const closed = (card: Opened) => eventually('the editor to close', () => card.closes.length > 0)

const titleField = () => document.querySelector<HTMLInputElement>('.task-detail-title')!
const bodyView = () => EditorView.findFromDOM(document.querySelector<HTMLElement>('.cm-editor')!)!
const errorLine = () => document.querySelector('.board-editor-upload-error')?.textContent ?? ''
const noticeLine = () => document.querySelector('.board-editor-notice')?.textContent ?? ''
const stored = (id: number) => api.getProjectItem(id)

async function typeTitle(text: string) {
  await act(async () => fireEvent.change(titleField(), { target: { value: text } }))
}
async function typeBody(text: string) {
  const view = bodyView()
  await act(async () => view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } }))
}
async function wait(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms)
  })
  await settle()
}
async function pressClose() {
  await act(async () => fireEvent.click(document.querySelector<HTMLElement>('.board-editor-close')!))
  await settle()
}

describe('autosave', () => {
  it('sends nothing for a character typed and erased within the delay', async () => {
    const card = await open({ kind: 'memo', title: 'Plan' })
    await typeTitle('Plans')
    await wait(AUTOSAVE_DELAY_MS / 2)
    await typeTitle('Plan')
    await wait(AUTOSAVE_DELAY_MS * 2)
    expect(card.patches).toEqual([])
  })

  it('saves once, 800 ms after the last change', async () => {
    const card = await open({ kind: 'memo', title: '' })
    await typeTitle('P')
    await wait(AUTOSAVE_DELAY_MS / 2)
    await typeTitle('Pl')
    await wait(AUTOSAVE_DELAY_MS - 1)
    expect(card.patches).toEqual([])
    await wait(1)
    await card.sent(1)
    expect(card.patches).toEqual([{ title: 'Pl', content: '' }])
    expect((await stored(card.item.id)).title).toBe('Pl')
  })

  it('sends one patch with the final text when closed within the delay, then queues the background work', async () => {
    const card = await open({ kind: 'memo', title: 'Old', content: 'body' })
    await typeTitle('New')
    await typeBody('final body')
    await wait(AUTOSAVE_DELAY_MS / 2)
    await pressClose()
    await closed(card)
    await eventually('the background work after the save', () => background.length === 3)
    expect(card.patches).toEqual([{ title: 'New', content: 'final body' }])
    expect(card.closes).toEqual([[card.item.id, false]])
    expect(background).toEqual([`reindex:${card.item.id}`, 'push', `share:${card.item.uid}`])
    await wait(AUTOSAVE_DELAY_MS * 2)
    expect(card.patches).toHaveLength(1)
  })
})

describe('changes made elsewhere', () => {
  it('takes the stored card while nothing is pending, and later saves do not undo it', async () => {
    const card = await open({ kind: 'memo', title: 'Mine', content: 'before' })
    await api.updateProjectItem(card.item.id, { content: 'from sync' })
    await card.reloadFromStore()
    expect(bodyView().state.doc.toString()).toBe('from sync')
    await typeTitle('Mine 2')
    await wait(AUTOSAVE_DELAY_MS)
    await card.sent(1)
    expect(await stored(card.item.id)).toMatchObject({ title: 'Mine 2', content: 'from sync' })
  })

  it.each([
    ['another field', { content: 'chat wrote this' }, { title: 'Typed', content: 'chat wrote this' }, STORED_CHANGE_MERGED],
    ['the same field', { title: 'Chat title' }, { title: 'Chat title', content: 'body' }, STORED_CHANGE_WON],
  ])('keeps a change to %s made while an edit was pending', async (_case, outside, expected, notice) => {
    const card = await open({ kind: 'memo', title: 'Start', content: 'body' })
    await typeTitle('Typed')
    await api.updateProjectItem(card.item.id, outside)
    await wait(AUTOSAVE_DELAY_MS)
    await card.sent('title' in outside ? 0 : 1)
    await eventually('the notice of the stored change', () => noticeLine() !== '')
    expect(await stored(card.item.id)).toMatchObject(expected)
    expect(titleField().value).toBe(expected.title)
    expect(noticeLine()).toBe(notice)
  })
})

describe('failed saves', () => {
  it('keeps the edit unsaved and sends it again with the next change', async () => {
    const card = await open({ kind: 'memo', title: '' })
    card.failSaves(1)
    await typeTitle('A')
    await wait(AUTOSAVE_DELAY_MS)
    expect((await stored(card.item.id)).title).toBe('')
    await typeTitle('AB')
    await wait(AUTOSAVE_DELAY_MS)
    await card.sent(2)
    expect(card.patches.map((patch) => patch.title)).toEqual(['A', 'AB'])
    expect((await stored(card.item.id)).title).toBe('AB')
  })

  it('stays open with the error when the save at close fails, and closes once it succeeds', async () => {
    const card = await open({ kind: 'memo', title: '' })
    await typeTitle('Keep me')
    card.failSaves(1)
    await pressClose()
    await eventually('the failed close to show its error', () => errorLine() === CLOSE_SAVE_FAILED)
    expect(card.closes).toEqual([])
    expect(titleField().value).toBe('Keep me')
    await pressClose()
    await closed(card)
    expect(card.closes).toEqual([[card.item.id, false]])
    expect((await stored(card.item.id)).title).toBe('Keep me')
  })

  it('closes an editor whose card was deleted elsewhere', async () => {
    const card = await open({ kind: 'memo', title: '' })
    await typeTitle('Too late')
    await api.deleteProjectItem(card.item.id)
    await pressClose()
    await closed(card)
    expect(card.closes).toEqual([[card.item.id, false]])
    expect(card.patches).toEqual([])
  })
})

describe('fresh cards', () => {
  it.each([
    ['closed', pressClose],
    ['left with the folder', async (card: Opened) => card.unmount()],
  ])('a blank one is discarded when %s', async (_case, leave) => {
    const card = await open({ kind: 'memo', title: '' }, { isFresh: true })
    await typeTitle('   ')
    await leave(card)
    await closed(card)
    expect(card.closes).toEqual([[card.item.id, true]])
    expect(card.patches).toEqual([])
  })

  it('one with text is saved, not discarded, when the folder is left', async () => {
    const card = await open({ kind: 'memo', title: '' }, { isFresh: true })
    await typeTitle('Idea')
    card.unmount()
    await card.sent(1)
    expect(card.closes).toEqual([])
    expect((await stored(card.item.id)).title).toBe('Idea')
  })
})

describe('images in a memo', () => {
  function pasteEvent(file: File): Event {
    const event = new Event('paste', { bubbles: true, cancelable: true })
    const clipboardData = { items: [{ kind: 'file', type: file.type, getAsFile: () => file }], files: [file], types: ['Files'], getData: () => '' }
    Object.defineProperty(event, 'clipboardData', { value: clipboardData })
    return event
  }
  const png = () => new File(['png'], 'shot.png', { type: 'image/png' })
  const LINK = '![shot.png](attachments/2026-12/a.png)'
  const PLACEHOLDER = /\[이미지 업로드 중… [0-9a-z]{6}\]/

  function uploadAnswers() {
    let answer: { resolve(link: string): void; reject(error: unknown): void } = { resolve: () => undefined, reject: () => undefined }
    vi.mocked(attachImage).mockImplementation(() => new Promise<string>((resolve, reject) => void (answer = { resolve, reject })))
    return {
      resolve: async (link: string) => act(async () => answer.resolve(link)),
      reject: async (error: unknown) => act(async () => answer.reject(error)),
    }
  }
  async function pasteInto(target: Element, file = png()) {
    await act(async () => void target.dispatchEvent(pasteEvent(file)))
  }

  it('never saves the placeholder, and closing waits for the upload', async () => {
    const upload = uploadAnswers()
    const card = await open({ kind: 'memo', title: 'Shot', content: 'text' })
    await pasteInto(bodyView().contentDOM)
    expect(bodyView().state.doc.toString()).toMatch(PLACEHOLDER)
    await typeTitle('Shot 2')
    await wait(AUTOSAVE_DELAY_MS)
    await card.sent(1)
    expect((await stored(card.item.id)).content).toBe('text')
    await pressClose()
    expect(card.closes).toEqual([])
    await upload.resolve(LINK)
    await closed(card)
    expect(card.closes).toEqual([[card.item.id, false]])
    expect((await stored(card.item.id)).content).toBe(`${LINK}text`)
  })

  it('stores the link when the folder is left during the upload', async () => {
    const upload = uploadAnswers()
    const card = await open({ kind: 'memo', title: 'Shot', content: '' })
    await pasteInto(bodyView().contentDOM)
    card.unmount()
    await upload.resolve(LINK)
    await card.sent(1)
    expect((await stored(card.item.id)).content).toBe(LINK)
  })

  it.each([
    [new Error('용량 초과'), '용량 초과'],
    ['', '이미지 첨부에 실패했습니다'],
  ])('a failed upload leaves neither placeholder nor a triple blank line (%s)', async (failure, message) => {
    const upload = uploadAnswers()
    await open({ kind: 'memo', title: 'Shot', content: 'intro\n\n' })
    const view = bodyView()
    await act(async () => view.dispatch({ selection: { anchor: view.state.doc.length } }))
    await pasteInto(view.contentDOM)
    await act(async () => view.dispatch({ changes: { from: view.state.doc.length, insert: '\n\nmore' } }))
    await upload.reject(failure)
    await eventually('the upload error', () => errorLine() !== '')
    expect(bodyView().state.doc.toString()).toBe('intro\n\nmore')
    expect(errorLine()).toBe(message)
  })

  it('ignores an image pasted into a todo', async () => {
    const card = await open({ kind: 'todo', title: 'List', content: '- [ ] a' })
    await pasteInto(document.querySelector('.board-editor-add')!)
    await wait(AUTOSAVE_DELAY_MS)
    expect(attachImage).not.toHaveBeenCalled()
    expect(card.patches).toEqual([])
  })
})

describe('checklist', () => {
  const addField = () => document.querySelector<HTMLTextAreaElement>('.board-editor-add')!
  const rowTexts = () => [...document.querySelectorAll<HTMLTextAreaElement>('.board-editor-check-text')].map((area) => area.value)

  async function add(text: string) {
    await act(async () => fireEvent.change(addField(), { target: { value: text } }))
    await act(async () => fireEvent.keyDown(addField(), { key: 'Enter' }))
  }

  it.each([
    ['a plain text', 'milk', ['milk', 'bread']],
    ['padded lines with blank lines between', '  eggs  \n\n   and ham \n', ['eggs\nand ham', 'bread']],
    ['only blanks', '  \n \n', ['bread']],
  ])('the add field with %s', async (_case, typed, expected) => {
    const card = await open({ kind: 'todo', title: 'Shop', content: '- [ ] bread' })
    await add(typed)
    expect(rowTexts()).toEqual(expected)
    await wait(AUTOSAVE_DELAY_MS)
    await card.sent(expected.length > 1 ? 1 : 0)
    const content = (await stored(card.item.id)).content
    expect(content.split('\n- ').length).toBe(expected.length)
    expect(addField().value).toBe(expected.length > 1 ? '' : typed)
  })

  it('a completed todo closed with text in the add field gets it as its first entry and reopens', async () => {
    const card = await open({ kind: 'todo', title: 'Done', content: '- [x] old', completed: true })
    await act(async () => fireEvent.change(addField(), { target: { value: 'new one' } }))
    await pressClose()
    await closed(card)
    const saved = await stored(card.item.id)
    expect(saved.content).toMatch(/^- \[ \] new one <!--created:[^>]+-->\n- \[x\] old$/)
    expect(saved.completed).toBe(false)
  })

  it.each([
    ['entry 0 to just below entry 1', 0, 50, ['b', 'a', 'c']],
    ['entry 0 onto itself', 0, 20, ['a', 'b', 'c']],
    ['entry 0 right below itself', 0, 40, ['a', 'b', 'c']],
    ['entry 0 past the end', 0, 200, ['b', 'c', 'a']],
    ['entry 2 to the top', 2, 0, ['c', 'a', 'b']],
  ])('dragging the grip of %s', async (_case, from, pointerY, expected) => {
    const card = await open({ kind: 'todo', title: 'Order', content: '- [ ] a\n- [ ] b\n- [ ] c' })
    const rows = [...document.querySelectorAll<HTMLElement>('.board-editor-check-row')]
    // Rows of 30 pixels: their middles are at 15, 45 and 75.
    rows.forEach((row, index) => (row.getBoundingClientRect = () => new DOMRect(0, index * 30, 300, 30)))
    const grip = rows[from].querySelector<HTMLElement>('.board-editor-check-grip')!
    await act(async () => fireEvent.pointerDown(grip, { button: 0, pointerId: 1, clientY: from * 30 + 15 }))
    await act(async () => fireEvent.pointerMove(grip, { pointerId: 1, clientY: pointerY }))
    await act(async () => fireEvent.pointerUp(grip, { pointerId: 1, clientY: pointerY }))
    expect(rowTexts()).toEqual(expected)
    await wait(AUTOSAVE_DELAY_MS)
    await card.sent(expected.join() === 'a,b,c' ? 0 : 1)
    expect((await stored(card.item.id)).content).toBe(expected.map((text) => `- [ ] ${text}`).join('\n'))
  })

  it('writes a due date per entry and ticks the card done when every entry is', async () => {
    const card = await open({ kind: 'todo', title: 'Due', content: '- [ ] a\n- [x] b' })
    const due = document.querySelectorAll<HTMLInputElement>('.board-editor-check-due')[0]
    await act(async () => fireEvent.change(due, { target: { value: '2027-01-05' } }))
    await act(async () => fireEvent.click(document.querySelectorAll<HTMLInputElement>('.board-editor-check-row input[type=checkbox]')[0]))
    await card.sent(1)
    expect(card.patches[0]).toEqual({ completed: true })
    await wait(AUTOSAVE_DELAY_MS)
    await card.sent(2)
    const saved = await stored(card.item.id)
    expect(saved.completed).toBe(true)
    expect(saved.content).toMatch(/^- \[x\] a <!--due:2027-01-05--> <!--done:[^>]+-->\n- \[x\] b$/)
  })
})

describe('memo body', () => {
  it('follows the live-preview setting when it changes elsewhere', async () => {
    await open({ kind: 'memo', title: 'Look', content: '# Head' })
    expect(document.querySelector('.cm-md-h1')).not.toBeNull()
    await updateAppSettings({ editor_live_preview: '0' })
    await act(async () => dispatchSettingsChanged(['editor_live_preview']))
    await eventually('the live preview to switch off', () => document.querySelector('.cm-md-h1') === null)
    expect(document.querySelector('.cm-md-h1')).toBeNull()
  })

  it('opens a saved search card from its highlight, and lists one whose keyword left the text as a chip', async () => {
    const item = await api.createProjectItem(folderId, { kind: 'memo', title: 'Trip', content: 'Visit Busan in May' })
    await api.saveItemSearchCards(item.id, [
      { keyword: 'Busan', title: '부산 여행', summary: '바다', sources: [{ title: '안내', url: 'https://example.com/busan' }] },
      { keyword: 'Jeju', summary: '섬' },
    ])
    const withCards = await api.getProjectItem(item.id)
    render(<BoardItemEditor item={withCards} rect={{ x: 0, y: 0, w: 448, h: 504 }} onPatchItem={async () => null} onSaveDraft={async () => null} onClose={() => undefined} />)
    await eventually('the saved search term to be marked', () => document.querySelector('mark.saved-term') !== null)
    expect([...document.querySelectorAll('.saved-term-chip')].map((chip) => chip.textContent)).toEqual(['Jeju'])
    await act(async () => fireEvent.click(document.querySelector('mark.saved-term')!))
    const popover = () => document.querySelector('.board-memo-popover')
    expect(popover()?.textContent).toContain('부산 여행')
    expect(popover()?.querySelector('a')?.getAttribute('href')).toBe('https://example.com/busan')
    await act(async () => fireEvent.keyDown(titleField(), { key: 'Escape' }))
    expect(popover()).toBeNull()
    await act(async () => fireEvent.click(document.querySelector('.saved-term-chip')!))
    expect(popover()?.textContent).toContain('Jeju')
  })
})

describe('dictation', () => {
  const voiceButton = () => document.querySelector<HTMLButtonElement>('.board-editor-voice')!
  const ghost = () => document.querySelector('.cm-voice-ghost')?.textContent ?? null
  const sttCalls = (cmd: string) => kit.bridge.calls.filter((call) => call.cmd === cmd)

  async function press() {
    await act(async () => fireEvent.click(voiceButton()))
    await wait(0)
  }
  async function shellSays(...events: object[]) {
    for (const event of events) kit.bridge.emitFromShell('stt-rt', { session: 1, ...event })
    await wait(0)
  }

  beforeEach(() => {
    kit.bridge.handle('stt_rt_start', () => 1)
    kit.bridge.handle('stt_rt_stop', () => null)
  })

  it('asks for a key first and starts nothing without one', async () => {
    await open({ kind: 'memo', title: '회의', content: '' })
    await press()
    expect(noticeLine()).toBe(DICTATION_NEEDS_KEY)
    expect(sttCalls('stt_rt_start')).toEqual([])
  })

  it('shows the interim text at the cursor and inserts each finished piece there', async () => {
    await updateAppSettings({ task_openai_api_key: 'sk-search' })
    const card = await open({ kind: 'memo', title: '회의', content: '앞뒤' })
    await act(async () => bodyView().dispatch({ selection: { anchor: 1 } }))
    await press()
    await eventually('listening', () => voiceButton().classList.contains('recording'))
    expect(voiceButton().title).toBe('음성 입력 중 — 클릭하면 일시정지')
    expect(ghost()).toBe(LISTENING_TEXT)
    await shellSays({ kind: 'delta', item: 'a', text: '중간' })
    expect(ghost()).toBe('중간')
    await shellSays({ kind: 'completed', item: 'a', text: ' 중간 말 ' }, { kind: 'level', rms: 5000, voiced: true })
    expect(bodyView().state.doc.toString()).toBe('앞 중간 말 뒤')
    expect(ghost()).toBe(LISTENING_TEXT)
    expect(voiceButton().style.getPropertyValue('--voice-level')).toBe('1')
    await press()
    expect(sttCalls('stt_rt_stop')).toHaveLength(1)
    expect(ghost()).toBeNull()
    await wait(AUTOSAVE_DELAY_MS)
    await card.sent(1)
    expect(card.patches.at(-1)).toMatchObject({ content: '앞 중간 말 뒤' })
  })

  it('shows a lost connection for 5 s in the error line', async () => {
    await updateAppSettings({ task_openai_api_key: 'sk-search' })
    await open({ kind: 'memo', title: '회의', content: '' })
    await press()
    await eventually('listening', () => voiceButton().classList.contains('recording'))
    await shellSays({ kind: 'closed' })
    expect(errorLine()).toBe(LOST_CONNECTION)
    expect(voiceButton().classList.contains('recording')).toBe(false)
    await wait(5000)
    expect(errorLine()).toBe('')
  })
})

describe('keys and deleting', () => {
  it.each([
    ['closes the editor', false, true, 0],
    ['leaves list mode in list mode', true, false, 1],
  ])('Escape %s', async (_case, fullscreen, closes, exits) => {
    let exited = 0
    const card = await open({ kind: 'memo', title: 'Esc' }, { fullscreen, onExitFullscreen: () => void exited++ })
    await act(async () => fireEvent.keyDown(titleField(), { key: 'Escape' }))
    await eventually('the editor to close or leave list mode', () => card.closes.length > 0 || exited > 0)
    expect(card.closes).toEqual(closes ? [[card.item.id, false]] : [])
    expect(exited).toBe(exits)
  })

  it('drops the unsaved edit of a card the user deleted', async () => {
    const anchors: unknown[] = []
    const card = await open({ kind: 'memo', title: 'Gone' }, {
      onDeleteItem: async (item, anchor) => {
        anchors.push(anchor)
        await api.deleteProjectItem(item.id)
        return true
      },
    })
    await typeTitle('Gone 2')
    await act(async () => fireEvent.click(document.querySelector<HTMLElement>('.board-editor-delete')!))
    await closed(card)
    await wait(AUTOSAVE_DELAY_MS * 2)
    expect(card.closes).toEqual([[card.item.id, undefined]])
    expect(anchors).toHaveLength(1)
    expect(card.patches).toEqual([])
  })
})

describe('frame', () => {
  it.each([
    ['the head moves the frame on the grid', '.board-editor-head', [[1, 10, 5]]],
    ['a checklist grip moves only its row', '.board-editor-check-grip', []],
    ['the title field is for typing', '.task-detail-title', []],
  ])('a press on %s', async (_case, selector, expected) => {
    const moves: number[][] = []
    const card = await open({ kind: 'todo', title: 'T', content: '- [ ] a' }, { onFrameMove: (id, x, y) => void moves.push([id, x, y]) })
    const target = document.querySelector<HTMLElement>(selector)!
    await act(async () => fireEvent.pointerDown(target, { button: 0, pointerId: 1, clientX: 100, clientY: 100 }))
    await act(async () => fireEvent.pointerMove(card.frame()!, { pointerId: 1, clientX: 112, clientY: 103 }))
    await act(async () => fireEvent.pointerUp(card.frame()!, { pointerId: 1 }))
    expect(moves).toEqual(expected.map(([, x, y]) => [card.item.id, x, y]))
  })
})
