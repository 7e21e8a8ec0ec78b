import { readdirSync, readFileSync } from 'node:fs'
import path from 'node:path'
import type { Page } from '@playwright/test'
import { collectPageErrors, expect, test, type RunningShell } from '../support/shell'
import { createFolder, openWorkspace, selectRows } from '../support/workspace'


interface CardRow {
  id: number
  uid: string
  project_id: number
  kind: string
  title: string
  pos_x: number | null
  pos_y: number | null
  user_pos_x: number | null
  user_pos_y: number | null
}

const cardRows = (shell: RunningShell) =>
  selectRows<CardRow>(shell, 'SELECT id, uid, project_id, kind, title, pos_x, pos_y, user_pos_x, user_pos_y FROM project_items ORDER BY id')

async function folderId(shell: RunningShell, name: string): Promise<number> {
  return (await selectRows<{ id: number }>(shell, 'SELECT id FROM projects WHERE name = ?', [name]))[0].id
}

/// The card's vault file, relative to the vault, or null while it is not written.
function cardFile(shell: RunningShell, uid: string): string | null {
  const vault = path.join(shell.dataDir, 'vault')
  const walk = (dir: string): string | null => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name)
      if (entry.isDirectory()) {
        const found = walk(full)
        if (found) return found
      } else if (entry.name.endsWith(`.${uid}.md`)) {
        return path.relative(vault, full)
      }
    }
    return null
  }
  try {
    return walk(vault)
  } catch {
    return null
  }
}

const fileText = (shell: RunningShell, uid: string) => {
  const rel = cardFile(shell, uid)
  return rel ? readFileSync(path.join(shell.dataDir, 'vault', rel), 'utf8') : ''
}

async function openBoard(page: Page, shell: RunningShell, folders: string[]) {
  await openWorkspace(page, shell.url)
  for (const name of folders) await createFolder(page, name)
  await expect(page.locator('.board-scroll')).toBeVisible()
}

/// Drops text files on the board at a point of the page, the way a file manager's drag ends.
async function dropFiles(page: Page, files: { name: string; text: string }[], at: { x: number; y: number }) {
  await page.evaluate(
    ({ files, at }) => {
      const data = new DataTransfer()
      for (const file of files) data.items.add(new File([file.text], file.name, { type: 'text/markdown' }))
      const target = document.elementFromPoint(at.x, at.y)!
      for (const type of ['dragenter', 'dragover', 'drop']) {
        target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, clientX: at.x, clientY: at.y, dataTransfer: data }))
      }
    },
    { files, at },
  )
}

async function pointerDrag(page: Page, from: { x: number; y: number }, to: { x: number; y: number }) {
  await page.mouse.move(from.x, from.y)
  await page.mouse.down()
  await page.mouse.move(to.x, to.y, { steps: 8 })
  await page.mouse.up()
}

const card = (page: Page, title: string) => page.locator('.board-card', { has: page.locator('.board-card-title', { hasText: title }) })

test('the top bar creates a memo and a todo where the view shows them and opens their editor', async ({ page, shell }) => {
  const errors = collectPageErrors(page)
  await openBoard(page, shell, ['보드'])
  await expect(page.locator('.board-empty')).toContainText('표시할 항목이 없습니다')
  await page.getByTitle('새 메모 카드 추가').click()
  await expect(page.locator('.board-card-editor.memo')).toBeVisible()
  await page.getByTitle('새 할 일 카드 추가').click()
  await expect(page.locator('.board-card-editor.todo')).toBeVisible()
  const rows = await cardRows(shell)
  expect(rows.map((row) => row.kind)).toEqual(['memo', 'todo'])
  // The centre of the visible area's upper-left quarter, at zoom 1 and no scroll.
  const view = await page.locator('.board-scroll').evaluate((scroll) => ({ w: scroll.clientWidth, h: scroll.clientHeight }))
  expect(rows[0].pos_x).toBe(Math.round(Math.max(0, view.w / 4 - 130)))
  expect(rows[0].pos_y).toBe(Math.round(Math.max(0, view.h / 4 - 45)))
  for (const row of rows) await expect.poll(() => cardFile(shell, row.uid)).not.toBeNull()
  expect(errors).toEqual([])
})

test('Ctrl+wheel zooms around the pointer and the zoom is kept', async ({ page, shell }) => {
  await openBoard(page, shell, ['보드'])
  const scroll = page.locator('.board-scroll')
  await scroll.evaluate((element) => {
    element.scrollLeft = 300
    element.scrollTop = 200
  })
  const box = (await scroll.boundingBox())!
  const anchor = { x: 400, y: 250 }
  await page.mouse.move(box.x + anchor.x, box.y + anchor.y)
  await page.keyboard.down('Control')
  await page.mouse.wheel(0, -100)
  await page.keyboard.up('Control')
  await expect(page.locator('.board-zoom-label')).toHaveText('110%')
  const after = await scroll.evaluate((element) => ({ x: element.scrollLeft, y: element.scrollTop }))
  // The canvas point under the pointer stays under it.
  expect(Math.abs((after.x + anchor.x) / 1.1 - (300 + anchor.x))).toBeLessThan(1)
  expect(Math.abs((after.y + anchor.y) / 1.1 - (200 + anchor.y))).toBeLessThan(1)
  expect(await page.evaluate(() => localStorage.getItem('task_board_zoom'))).toBe('1.1')
  await page.reload()
  await page.locator('.task-project-row', { hasText: '보드' }).click()
  await expect(page.locator('.board-zoom-label')).toHaveText('110%')
})

test('dropped notes are selected with a band, dragged as a group and dropped onto another folder', async ({ page, shell }) => {
  const errors = collectPageErrors(page)
  await openBoard(page, shell, ['보관', '보드'])
  const canvas = (await page.locator('.board-canvas').boundingBox())!
  const at = { x: canvas.x + 100, y: canvas.y + 120 }
  await dropFiles(page, [
    { name: 'a.md', text: '# 하나\n첫 메모' },
    { name: 'b.md', text: '---\ntitle: 둘\n---\n둘째 메모' },
    { name: '셋.txt', text: '셋째 메모' },
  ], at)
  await expect(page.locator('.board-import-notice')).toHaveText('노트 3개를 추가했습니다')
  await expect(page.locator('.board-card')).toHaveCount(3)
  const dropped = await cardRows(shell)
  expect(dropped.map((row) => [row.title, row.pos_x, row.pos_y])).toEqual([
    ['하나', 100, 120],
    ['둘', 128, 148],
    ['셋', 156, 176],
  ])

  // A band from the empty canvas over the three cards selects them all.
  await pointerDrag(page, { x: canvas.x + 60, y: canvas.y + 90 }, { x: canvas.x + 200, y: canvas.y + 200 })
  await expect(page.locator('.board-card.selected')).toHaveCount(3)
  await expect(page.getByTitle('선택한 카드 삭제')).toHaveText('삭제 3')

  // Dragging one selected card snaps it to the grid and moves the others by the same offset, as hand moves.
  const last = (await card(page, '셋').boundingBox())!
  await pointerDrag(page, { x: last.x + 200, y: last.y + 60 }, { x: last.x + 200 + 300, y: last.y + 60 + 200 })
  await expect.poll(async () => (await cardRows(shell)).map((row) => [row.pos_x, row.pos_y])).toEqual([
    [399, 319],
    [427, 347],
    [455, 375],
  ])
  for (const row of await cardRows(shell)) {
    expect([row.user_pos_x, row.user_pos_y]).toEqual([row.pos_x, row.pos_y])
    await expect.poll(() => fileText(shell, row.uid)).toMatch(new RegExp(`x: ${row.pos_x}\\b[\\s\\S]*y: ${row.pos_y}\\b`))
  }

  // A click on the empty canvas clears the selection; then one card goes onto the other folder.
  // (Halfway down: the chat's button sits in the bottom corner.)
  const board = (await page.locator('.board-scroll').boundingBox())!
  await page.mouse.click(board.x + board.width - 60, board.y + board.height / 2)
  await expect(page.locator('.board-card.selected')).toHaveCount(0)
  const target = page.locator('.task-project-row', { hasText: '보관' })
  const goal = (await target.boundingBox())!
  const moving = (await card(page, '셋').boundingBox())!
  await page.mouse.move(moving.x + 200, moving.y + 60)
  await page.mouse.down()
  await page.mouse.move(moving.x + 150, moving.y + 60, { steps: 4 })
  await page.mouse.move(goal.x + 40, goal.y + goal.height / 2, { steps: 10 })
  await expect(page.locator('.board-drag-ghost')).toHaveCount(1)
  await page.mouse.up()
  await expect(page.locator('.board-card')).toHaveCount(2)
  const archive = await folderId(shell, '보관')
  const moved = (await cardRows(shell)).find((row) => row.title === '셋')!
  expect(moved.project_id).toBe(archive)
  await expect.poll(() => cardFile(shell, moved.uid)).toMatch(/^notes\/보관\./)
  expect(errors).toEqual([])
})

/// The controls of the board and of its editors that a floating control of the workspace (the chat
/// launcher, toasts) lies over, as "control name under floating name".
async function coveredControls(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const floating = [...document.querySelectorAll<HTMLElement>('.task-chat-fab, .board-hide-toast')]
    const controls = [...document.querySelectorAll<HTMLElement>('.board-wrap :is(button, input, textarea, select)')]
    const name = (el: HTMLElement) => el.getAttribute('title') || el.getAttribute('aria-label') || el.textContent?.trim() || el.className
    const out: string[] = []
    for (const control of controls) {
      const box = control.getBoundingClientRect()
      if (box.width === 0 || box.height === 0 || floating.some((over) => over.contains(control))) continue
      for (const over of floating) {
        const top = over.getBoundingClientRect()
        if (box.left < top.right && top.left < box.right && box.top < top.bottom && top.top < box.bottom) out.push(`${name(control)} under ${name(over)}`)
      }
    }
    return out
  })
}

test('in list mode no floating control covers the shown todo\'s or memo\'s controls, at every window size the window allows', async ({ page, shell }) => {
  const errors = collectPageErrors(page)
  await openWorkspace(page, shell.url)
  await createFolder(page, '목록')
  for (const [button, title] of [['새 할 일 카드 추가', '할 일 하나'], ['새 메모 카드 추가', '메모 하나']]) {
    await page.getByTitle(button).click()
    await page.locator('.board-card-editor .task-detail-title').fill(title)
    await page.locator('.board-card-editor').getByTitle('닫기').click()
    await expect(page.locator('.board-card-editor')).toHaveCount(0)
  }
  await page.getByTitle('목록 보기 — 왼쪽 카드 목록과 함께 전체 화면으로 봅니다').click()
  const shown = page.locator('.board-card-editor.fullscreen')
  for (const size of [{ width: 1280, height: 800 }, { width: 1024, height: 700 }, { width: 1920, height: 1080 }, { width: 1000, height: 700 }]) {
    await page.setViewportSize(size)
    await page.locator('.board-file-row', { hasText: '할 일 하나' }).click()
    await expect(shown.locator('.task-detail-title')).toHaveValue('할 일 하나')
    expect(await coveredControls(page), `todo at ${size.width}x${size.height}`).toEqual([])
    await page.locator('.board-file-row', { hasText: '메모 하나' }).click()
    await expect(shown.locator('.task-detail-title')).toHaveValue('메모 하나')
    const fold = page.getByTitle('실시간 검색 패널 접기')
    if (await fold.count()) await fold.click()
    await expect(page.getByTitle('실시간 검색 패널 펼치기')).toBeVisible()
    expect(await coveredControls(page), `memo at ${size.width}x${size.height}`).toEqual([])
    // What the user does: the delete button takes the click, not the chat.
    await shown.getByRole('button', { name: '삭제' }).click({ trial: true })
  }
  expect(errors).toEqual([])
})
