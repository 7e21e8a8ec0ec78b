import type { Locator, Page } from '@playwright/test'
import type { ItemInput } from '../../web/src/data/api'
import type { FakeLlmServer } from '../../fakes/index'
import { seedBoards } from '../support/boardSeed'
import { fakeLlmFixture } from '../support/fakeLlm'
import { collectPageErrors, expect, test as base, type RunningShell } from '../support/shell'
import { openWorkspace, selectRows } from '../support/workspace'

const test = base.extend<{ llm: FakeLlmServer }>({ llm: fakeLlmFixture })

// The cards are seeded through an injected copy of the data facade.
test.use({ bypassCSP: true })

const DB = 'sqlite:lumora-note.db'

async function seedFolders(page: Page, shell: RunningShell, folders: [string, ItemInput[]][]) {
  await openWorkspace(page, shell.url)
  await seedBoards(page, folders)
  await openWorkspace(page, shell.url)
}

const openFolder = (page: Page, name: string) => page.locator('.task-project-row', { hasText: name }).click()
const card = (page: Page, title: string) => page.locator('.board-card:not(.external)', { has: page.locator('.board-card-title', { hasText: title }) })

async function center(locator: Locator) {
  const box = (await locator.boundingBox())!
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 }
}

async function dragBetween(page: Page, from: { x: number; y: number }, to: { x: number; y: number }) {
  await page.mouse.move(from.x, from.y)
  await page.mouse.down()
  await page.mouse.move(to.x, to.y, { steps: 10 })
  await page.mouse.up()
}

const deps = (shell: RunningShell) => selectRows<{ from_item_id: number; to_item_id: number }>(shell, 'SELECT from_item_id, to_item_id FROM project_item_deps')
const crossLinks = (shell: RunningShell) => selectRows<{ from_item_id: number; to_item_id: number }>(shell, 'SELECT from_item_id, to_item_id FROM cross_project_links')

test('a memo is linked to a todo by dragging from its out-port, and the arrow is selected and deleted', async ({ page, shell }) => {
  const errors = collectPageErrors(page)
  await seedFolders(page, shell, [
    ['보드', [
      { kind: 'memo', title: '회의 메모', content: '결정 사항', pos_x: 60, pos_y: 80 },
      { kind: 'todo', title: '후속 작업', content: '- [ ] 정리', pos_x: 520, pos_y: 260 },
    ]],
  ])
  await openFolder(page, '보드')
  const memo = card(page, '회의 메모')
  const todo = card(page, '후속 작업')
  await expect(todo).toBeVisible()
  const inPort = await center(todo.locator('.board-port.in'))
  // Released near the todo's in-port: the link snaps to it.
  await dragBetween(page, await center(memo.locator('.board-port.out')), { x: inPort.x + 20, y: inPort.y + 15 })
  const [memoRow, todoRow] = await selectRows<{ id: number }>(shell, 'SELECT id FROM project_items ORDER BY id')
  await expect.poll(() => deps(shell)).toEqual([{ from_item_id: memoRow.id, to_item_id: todoRow.id }])
  const arrow = page.locator(`[data-arrow="dep:${memoRow.id}>${todoRow.id}"]`)
  await expect(arrow.locator('.board-edge')).toHaveCount(1)
  expect(await arrow.locator('.board-edge').getAttribute('marker-end')).toBe('url(#board-arrowhead)')

  // Dragging the same link again adds nothing: the todo is no snap target any more.
  await dragBetween(page, await center(memo.locator('.board-port.out')), inPort)
  expect(await deps(shell)).toHaveLength(1)

  await arrow.locator('.board-edge-hit').click({ force: true })
  await expect(arrow.locator('.board-edge.selected')).toHaveCount(1)
  await arrow.locator('.board-edge-delete').click()
  await expect.poll(() => deps(shell)).toEqual([])
  await expect(arrow).toHaveCount(0)
  expect(errors).toEqual([])
})

test('a card is linked to one of another folder through the link menu, seen from both boards and followed', async ({ page, shell }) => {
  const errors = collectPageErrors(page)
  await seedFolders(page, shell, [
    ['자료', [{ kind: 'memo', title: '참고 문서', content: '링크 모음', pos_x: 100, pos_y: 100 }]],
    ['기획', [{ kind: 'todo', title: '기획안 작성', content: '- [ ] 초안', pos_x: 80, pos_y: 120 }]],
  ])
  await openFolder(page, '기획')
  const source = card(page, '기획안 작성')
  await expect(source).toBeVisible()
  const port = await center(source.locator('.board-port.out'))
  await dragBetween(page, port, { x: port.x + 240, y: port.y + 160 })
  const menu = page.locator('.board-link-menu')
  // A todo offers no generated todo.
  await expect(menu.getByRole('button')).toHaveText(['메모', '다른 폴더 연결'])
  await menu.getByRole('button', { name: '다른 폴더 연결' }).click()

  const dialog = page.getByRole('dialog', { name: '다른 폴더 연결' })
  await expect(dialog.getByText('왼쪽에서 폴더를 선택하세요')).toBeVisible()
  await dialog.locator('.cross-link-folder', { hasText: '자료' }).click()
  await dialog.locator('.cross-link-item', { hasText: '참고 문서' }).click()
  await expect(dialog).toHaveCount(0)
  const [reference, plan] = await selectRows<{ id: number }>(shell, 'SELECT id FROM project_items ORDER BY id')
  await expect.poll(() => crossLinks(shell)).toEqual([{ from_item_id: plan.id, to_item_id: reference.id }])

  // On this board the other folder's card stands where the menu was, with a dashed arrow to it.
  const external = page.locator(`.board-card.external[data-ext-port="${reference.id}"]`)
  await expect(external).toContainText('참고 문서')
  await expect(external.locator('.board-ext-badge')).toHaveText('자료')
  await expect(page.locator(`[data-arrow="cross:${plan.id}>${reference.id}"] .board-edge`)).toHaveAttribute('stroke-dasharray', '6 4')
  await expect(source.locator('button.board-ext-badge')).toHaveText('자료')

  // The other board shows this card as its external one; its badge leads back.
  await openFolder(page, '자료')
  await expect(page.locator(`.board-card.external[data-ext-port="${plan.id}"]`)).toContainText('기획안 작성')
  await card(page, '참고 문서').locator('button.board-ext-badge').click()
  await expect(page.locator('.task-project-row', { hasText: '기획' })).toHaveClass(/selected/)
  await expect(page.locator('.board-card-editor')).toContainText('초안')

  // Clicking the external card follows the link to its folder and opens it.
  await page.keyboard.press('Escape')
  await openFolder(page, '기획')
  await page.locator(`.board-card.external[data-ext-port="${reference.id}"]`).click()
  await expect(page.locator('.task-project-row', { hasText: '자료' })).toHaveClass(/selected/)
  await expect(page.locator('.board-card-editor')).toBeVisible()

  await openFolder(page, '기획')
  const arrow = page.locator(`[data-arrow="cross:${plan.id}>${reference.id}"]`)
  await arrow.locator('.board-edge-hit').click({ force: true })
  await arrow.locator('.board-edge-delete').click()
  await expect.poll(() => crossLinks(shell)).toEqual([])
  await expect(page.locator('.board-card.external')).toHaveCount(0)
  expect(errors).toEqual([])
})

test('Ctrl+T shows the clipboard text before anything is sent, then makes the todo', async ({ page, context, shell, llm }) => {
  const errors = collectPageErrors(page)
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: shell.origin })
  await seedFolders(page, shell, [['할일', []]])
  await shell.invoke('plugin:sql|load', { db: DB })
  for (const [key, value] of [['ai_util_api_url', llm.address], ['ai_util_model', 'fake/small']]) {
    await shell.invoke('plugin:sql|execute', { db: DB, query: 'INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, ?)', values: [key, value, '2026-01-01T00:00:00.000000'] })
  }
  llm.script({ lastMessage: { role: 'user', contains: '할 일 목록' } }, { content: JSON.stringify({ title: '배포 준비', items: ['서버 점검하기', '공지 보내기'] }) })
  await openWorkspace(page, shell.url)
  await openFolder(page, '할일')
  await expect(page.locator('.board-empty')).toBeVisible()
  await page.evaluate(() => navigator.clipboard.writeText('  서버 점검, 공지\n비밀번호: hunter2  '))

  await page.keyboard.press('Control+t')
  const dialog = page.getByRole('dialog', { name: '할 일 생성 미리보기' })
  const source = dialog.getByLabel('보낼 내용')
  await expect(source).toHaveValue('서버 점검, 공지\n비밀번호: hunter2')
  expect(llm.chats).toHaveLength(0)
  // The user takes the password out before sending.
  await source.fill('서버 점검, 공지')
  await dialog.getByRole('button', { name: '보내기' }).click()
  await expect(dialog.locator('.todo-gen-item')).toHaveText(['서버 점검하기', '공지 보내기'])
  expect(llm.chats).toHaveLength(1)
  expect(JSON.stringify(llm.chats[0].body)).not.toContain('hunter2')
  await dialog.getByRole('button', { name: '적용' }).click()
  await expect(dialog).toHaveCount(0)
  await expect(card(page, '배포 준비')).toContainText('서버 점검하기')
  const rows = await selectRows<{ kind: string; title: string; content: string }>(shell, 'SELECT kind, title, content FROM project_items')
  expect(rows).toEqual([{ kind: 'todo', title: '배포 준비', content: '- [ ] 서버 점검하기\n- [ ] 공지 보내기' }])
  // The new todo's editor does not open.
  await expect(page.locator('.board-card-editor')).toHaveCount(0)
  expect(errors).toEqual([])
})
