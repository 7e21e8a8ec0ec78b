// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react'
import { EditorView } from '@codemirror/view'
import { useState } from 'react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api, type ItemInput, type ItemObject } from '../../data/api'
import { itemIndex } from '../../data/ports/assistantServices'
import { shareSync } from '../../data/ports/shareSync'
import { syncPush } from '../../data/ports/syncPush'
import { installTestKit, type TestKit } from '../../data/testing/testKit'
import { settle as settleOnce } from '../testing/mount'
import { attachImage } from './attachmentFlow'
import { BoardItemEditor, CLOSE_SAVE_FAILED, STORED_CHANGE_MERGED, STORED_CHANGE_WON, type BoardItemEditorProps } from './BoardItemEditor'

vi.mock('./attachmentFlow', () => ({
  attachImage: vi.fn(),
  isSupportedImage: (type: string) => type === 'image/png',
  deleteAttachmentIfUnreferenced: vi.fn(async () => false),
}))

// jsdom has no layout; the note editor measures ranges, which only need to answer.
Range.prototype.getClientRects ??= () => Object.assign([], { item: () => null }) as unknown as DOMRectList
Range.prototype.getBoundingClientRect ??= () => new DOMRect()

vi.setConfig({ testTimeout: 30_000 })

let kit: TestKit
let folderId: number
let restorePorts: (() => void)[]
let background: string[]

beforeEach(async () => {
  kit = installTestKit()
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
  kit.dispose()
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
    return (
      <BoardItemEditor
        item={current}
        rect={{ x: 0, y: 0, w: 448, h: 504 }}
        onPatchItem={async (id, patch) => {
          patches.push(patch)
          if (failing > 0) {
            failing--
            return null
          }
          inFlight++
          try {
            const saved = await api.updateProjectItem(id, patch)
            set(saved)
            return saved
          } finally {
            inFlight--
          }
        }}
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
    sent: (count) => until(() => patches.length >= count && inFlight === 0),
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

// A save reads the stored card, writes it and its vault file: several rounds of promises.
async function settle() {
  for (let round = 0; round < 8; round++) await settleOnce()
}
/// Lets promises run until the check holds (a loaded machine needs more rounds).
async function until(check: () => boolean) {
  for (let round = 0; round < 500 && !check(); round++) await settleOnce()
}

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
    await wait(400)
    await typeTitle('Plan')
    await wait(2000)
    expect(card.patches).toEqual([])
  })

  it('saves once, 800 ms after the last change', async () => {
    const card = await open({ kind: 'memo', title: '' })
    await typeTitle('P')
    await wait(500)
    await typeTitle('Pl')
    await wait(799)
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
    await wait(300)
    await pressClose()
    await until(() => background.length === 3)
    expect(card.patches).toEqual([{ title: 'New', content: 'final body' }])
    expect(card.closes).toEqual([[card.item.id, false]])
    expect(background).toEqual([`reindex:${card.item.id}`, 'push', `share:${card.item.uid}`])
    await wait(2000)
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
    await wait(800)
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
    await wait(800)
    await card.sent(outside.title ? 0 : 1)
    await until(() => noticeLine() !== '')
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
    await wait(800)
    expect((await stored(card.item.id)).title).toBe('')
    await typeTitle('AB')
    await wait(800)
    await card.sent(2)
    expect(card.patches.map((patch) => patch.title)).toEqual(['A', 'AB'])
    expect((await stored(card.item.id)).title).toBe('AB')
  })

  it('stays open with the error when the save at close fails, and closes once it succeeds', async () => {
    const card = await open({ kind: 'memo', title: '' })
    await typeTitle('Keep me')
    card.failSaves(1)
    await pressClose()
    expect(card.closes).toEqual([])
    expect(errorLine()).toBe(CLOSE_SAVE_FAILED)
    expect(titleField().value).toBe('Keep me')
    await pressClose()
    await until(() => card.closes.length > 0)
    expect(card.closes).toEqual([[card.item.id, false]])
    expect((await stored(card.item.id)).title).toBe('Keep me')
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
