// The board, card editor and chat sheets as the engine computes them in the real shell: a board of
// cards made through the data facade, pseudo-element marks, hover states, the dragged card, the
// chat confirmation, breakpoints and both themes.
import type { Page } from '@playwright/test'
import type { ItemInput } from '../../web/src/data/api'
import {
  computedRgba,
  expectClose,
  gradientStops,
  installProbe,
  mixRgba,
  resolvedRgba,
  setTheme,
  TRANSPARENT,
  variableRgba,
  type Rgba,
} from '../support/colourProbe'
import { openEditor } from '../support/editorHarness'
import { injectHarness } from '../support/harnessBundle'
import { expect, test, type RunningShell } from '../support/shell'

// The seeding harness is injected into the shell's own page, whose policy admits no injected script.
test.use({ bypassCSP: true })

const FOLDER = '스타일 보드'

// Index 0 and 1 overlap the drag path; the memo with a heading shows rendered markdown.
const CARDS: ItemInput[] = [
  { kind: 'todo', title: '배포 준비', content: '- [x] 빌드\n- [ ] 릴리스 노트', pos_x: 40, pos_y: 90 },
  { kind: 'todo', title: '회의실 예약', content: '- [x] 예약', completed: true, pos_x: 340, pos_y: 90 },
  { kind: 'memo', title: '회의록', content: '## 안건\n- 일정 확인\n- 예산', pos_x: 640, pos_y: 90 },
  { kind: 'memo', title: '아이디어', content: '짧은 메모', favorite: true, pos_x: 40, pos_y: 260 },
]

// Screenshots and computed values must not depend on the machine's fonts or on timing.
const STEADY = `
  *, *::before, *::after { transition: none !important; animation: none !important; caret-color: transparent !important; }
  *:not(svg, svg *) { font-family: 'DejaVu Sans', 'Noto Sans CJK KR' !important; }
`

interface Seed {
  folderId: number
  itemIds: number[]
}

declare global {
  interface Window {
    boardSeed: { seed(folder: string, items: ItemInput[]): Promise<Seed> }
  }
}

/// Seeds the folder through the facade, reloads, and opens its board in the workspace.
async function openBoard(page: Page, shell: RunningShell): Promise<Seed> {
  await page.setViewportSize({ width: 1280, height: 760 })
  await page.goto(shell.url)
  await expect(page.getByTestId('app-root')).toHaveAttribute('data-startup', 'done')
  await injectHarness(page, 'boardSeed.ts', 'boardSeed')
  const seed = await page.evaluate(([folder, items]) => window.boardSeed.seed(folder, items), [FOLDER, CARDS] as const)
  await page.reload()
  await expect(page.getByTestId('app-root')).toHaveAttribute('data-startup', 'done')
  await page.locator('.task-project-row', { hasText: FOLDER }).click()
  await expect(page.locator('.board-canvas .board-card')).toHaveCount(CARDS.length)
  await page.addStyleTag({ content: STEADY })
  await page.evaluate(() => document.fonts.ready)
  await installProbe(page)
  return seed
}

const card = (id: number) => `.board-canvas .board-card[data-item-id="${id}"]`

/// The card's own tint: its inline --board-accent as the page resolves it.
async function accentOf(page: Page, id: number): Promise<Rgba> {
  const accent = await page.locator(card(id)).evaluate((element: HTMLElement) => element.style.getPropertyValue('--board-accent'))
  return resolvedRgba(page, accent)
}

function box(page: Page, selector: string, pseudo?: string) {
  return page.evaluate(
    ([target, part]) => {
      const style = getComputedStyle(document.querySelector(target!)!, part)
      return { width: style.width, height: style.height, top: style.top, content: style.content }
    },
    [selector, pseudo],
  )
}

test('memo corners and todo tabs are drawn in the card tint over the theme, green once completed', async ({ page, shell }) => {
  const { itemIds } = await openBoard(page, shell)
  const [todo, completed, memo] = itemIds
  for (const theme of ['light', 'dark'] as const) {
    await setTheme(page, theme)
    const tertiary = await variableRgba(page, '--bg-tertiary')
    const green = await variableRgba(page, '--accent-green')

    // The tab sits on the top edge, 44 × 11 px.
    expect(await box(page, card(todo), '::before')).toMatchObject({ width: '44px', height: '11px', top: '-6px', content: '""' })
    const todoAccent = await accentOf(page, todo)
    expectClose(await computedRgba(page, card(todo), 'backgroundColor', '::before'), mixRgba(todoAccent, 0.5, tertiary), `${theme} todo tab`)
    expectClose(await computedRgba(page, card(todo), 'borderTopColor', '::before'), mixRgba(todoAccent, 0.7, TRANSPARENT), `${theme} todo tab border`)
    expectClose(await computedRgba(page, card(completed), 'backgroundColor', '::before'), mixRgba(green, 0.45, tertiary), `${theme} completed tab`)
    expectClose(await computedRgba(page, card(completed), 'borderTopColor', '::before'), mixRgba(green, 0.6, TRANSPARENT), `${theme} completed tab border`)

    // The memo's cut corner repaints the board behind it; the fold below the diagonal is the tint.
    expect(await box(page, card(memo), '::after')).toMatchObject({ width: '16px', height: '16px', content: '""' })
    const [cut, fold] = await gradientStops(page, card(memo), '::after')
    expectClose(cut, await computedRgba(page, '.board-scroll', 'backgroundColor'), `${theme} memo cut`)
    expectClose(fold, mixRgba(await accentOf(page, memo), 0.45, tertiary), `${theme} memo fold`)
    const corners = await page.locator(card(memo)).evaluate((element) => {
      const style = getComputedStyle(element)
      return [style.borderTopLeftRadius, style.borderTopRightRadius]
    })
    expect(corners).toEqual(['6px', '0px'])
  }
})

test('hovering shows the resize grip and lifts ports and the star; holding space turns every cursor into the hand', async ({ page, shell }) => {
  const { itemIds } = await openBoard(page, shell)
  const target = card(itemIds[0])
  const read = (selector: string) =>
    page.evaluate((part) => {
      const style = getComputedStyle(document.querySelector(part)!)
      return { opacity: style.opacity, transform: style.transform, cursor: style.cursor }
    }, selector)
  const cases: { hover: string; measured: string; before: Partial<Awaited<ReturnType<typeof read>>>; after: Partial<Awaited<ReturnType<typeof read>>> }[] = [
    { hover: target, measured: `${target} .board-card-resize`, before: { opacity: '0' }, after: { opacity: '1' } },
    { hover: `${target} .board-port.out`, measured: `${target} .board-port.out`, before: { transform: 'none', cursor: 'crosshair' }, after: { transform: 'matrix(1.25, 0, 0, 1.25, 0, 0)' } },
  ]
  for (const { hover, measured, before, after } of cases) {
    await page.mouse.move(1200, 700)
    expect(await read(measured), `${measured} at rest`).toMatchObject(before)
    await page.hover(hover)
    expect(await read(measured), `${measured} hovered`).toMatchObject(after)
  }
  expectClose(await computedRgba(page, `${target} .board-port.out`, 'borderTopColor'), await variableRgba(page, '--accent-blue'), 'hovered port')

  await page.mouse.move(1200, 700)
  expectClose(await computedRgba(page, `${target} .board-card-fav`), await variableRgba(page, '--text-muted'), 'star at rest')
  await page.hover(`${target} .board-card-fav`)
  expectClose(await computedRgba(page, `${target} .board-card-fav`), [0xd4, 0xa7, 0x2c, 255], 'hovered star')

  await page.mouse.move(1200, 700)
  await page.keyboard.down('Space')
  await expect(page.locator('.board-scroll')).toHaveClass(/pan-ready/)
  expect((await read(`${target} .board-port.out`)).cursor).toBe('grab')
  await page.keyboard.up('Space')
  expect((await read(`${target} .board-port.out`)).cursor).toBe('crosshair')
})

test('a card being dragged rides above the card it passes, with the lifted shadow', async ({ page, shell }) => {
  const { itemIds } = await openBoard(page, shell)
  const [dragged, passed] = itemIds
  const from = (await page.locator(`${card(dragged)} .board-card-title`).boundingBox())!
  const over = (await page.locator(card(passed)).boundingBox())!
  const centre = { x: over.x + over.width / 2, y: over.y + over.height / 2 }
  const topCardAt = (point: { x: number; y: number }) =>
    page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.closest<HTMLElement>('.board-card')?.dataset.itemId, point)

  expect(await topCardAt(centre)).toBe(String(passed))
  await page.mouse.move(from.x + 10, from.y + from.height / 2)
  await page.mouse.down()
  await page.mouse.move(centre.x, centre.y, { steps: 8 })
  await expect(page.locator(card(dragged))).toHaveClass(/dragging/)
  expect(await topCardAt(centre)).toBe(String(dragged))
  const shadow = await page.locator(card(dragged)).evaluate((element) => getComputedStyle(element).boxShadow)
  expect(shadow).toMatch(/0px 4px 14px/)
  // Nothing on the page, the folder names included, can be selected while the card is in hand.
  const sidebarSelect = () => page.locator('.task-sidebar').evaluate((element) => getComputedStyle(element).userSelect)
  expect(await sidebarSelect()).toBe('none')
  await page.mouse.up()
  expect(await sidebarSelect()).not.toBe('none')
})

// The chat and the AI dialogs come with later work; their classes are mounted as the sheet names them.
async function mountFixture(page: Page, html: string) {
  await page.evaluate((markup) => document.body.insertAdjacentHTML('beforeend', markup), html)
}

test('a destructive chat confirmation is red where an ordinary one is blue, in both themes', async ({ page, shell }) => {
  await openBoard(page, shell)
  await mountFixture(
    page,
    ['plain', 'danger']
      .map(
        (kind) => `<div class="task-chat-confirm ${kind === 'danger' ? 'danger' : ''}" id="${kind}">
          <div class="task-chat-confirm-head">확인</div>
          <div class="task-chat-confirm-actions"><button>취소</button><button class="task-chat-confirm-ok">실행</button></div>
        </div>`,
      )
      .join(''),
  )
  for (const theme of ['light', 'dark'] as const) {
    await setTheme(page, theme)
    const [red, blue, muted, border] = await Promise.all(
      ['--accent-red', '--accent-blue', '--text-muted', '--border-color'].map((name) => variableRgba(page, name)),
    )
    const cases: [string, string, Rgba][] = [
      ['#plain .task-chat-confirm-ok', 'backgroundColor', blue],
      ['#danger .task-chat-confirm-ok', 'backgroundColor', red],
      ['#plain', 'borderTopColor', border],
      ['#danger', 'borderTopColor', red],
      ['#plain .task-chat-confirm-head', 'color', muted],
      ['#danger .task-chat-confirm-head', 'color', red],
    ]
    for (const [selector, property, wanted] of cases) expectClose(await computedRgba(page, selector, property), wanted, `${theme} ${selector} ${property}`)
  }
})

test('the folder summary has one column up to 640 px; the chat panel stays inside the window', async ({ page, shell }) => {
  await openBoard(page, shell)
  await mountFixture(
    page,
    `<div class="task-modal-overlay"><div class="task-modal folder-summary-modal">
       <div class="folder-summary-body"><section class="folder-summary-section">가</section><section class="folder-summary-section">나</section></div>
     </div></div>
     <div class="task-chat-widget" style="position: fixed"><div class="task-chat-panel" id="chat"></div></div>`,
  )
  const measure = () =>
    page.evaluate(() => {
      const panel = document.getElementById('chat')!.getBoundingClientRect()
      return {
        columns: getComputedStyle(document.querySelector('.folder-summary-body')!).gridTemplateColumns.split(' ').length,
        chat: [Math.round(panel.width), Math.round(panel.height)],
      }
    })
  const cases: [number, number, Awaited<ReturnType<typeof measure>>][] = [
    [640, 900, { columns: 1, chat: [600, 740] }],
    [641, 900, { columns: 2, chat: [601, 740] }],
    [1600, 1100, { columns: 2, chat: [778, 856] }],
  ]
  for (const [width, height, wanted] of cases) {
    await page.setViewportSize({ width, height })
    expect(await measure(), `at ${width} × ${height}`).toEqual(wanted)
  }
  await page.evaluate(() => document.getElementById('chat')!.classList.add('compact'))
  expect((await measure()).chat).toEqual([467, 514])
})

// Baselines: kept only after a person compared them with the intended look.
test('screenshot: a board with cards, light and dark', async ({ page, shell }) => {
  await openBoard(page, shell)
  const mask = [page.locator('.board-card-date')]
  for (const theme of ['light', 'dark'] as const) {
    await setTheme(page, theme)
    await expect(page.locator('.board-wrap')).toHaveScreenshot(`board-${theme}.png`, { mask, animations: 'disabled', caret: 'hide' })
  }
})

test('screenshot: the card editor frame with its find bar', async ({ page, shell }) => {
  await page.setViewportSize({ width: 800, height: 700 })
  await openEditor(page, shell.url, '# 회의록\n\n오늘 **배포** 일정과 `release` 노트를 정리한다.\n\n- 배포 체크\n- 배포 공지\n')
  await page.addStyleTag({ content: STEADY })
  // The editor in the frame the card editor gives it: a memo head above, the action row below.
  await page.evaluate(() => {
    const frame = document.createElement('div')
    frame.className = 'board-card-editor memo'
    frame.style.cssText = 'left: 24px; top: 24px; width: 448px; height: 420px'
    frame.innerHTML = `<div class="board-editor-head"><input class="task-detail-title" value="회의록"><button class="board-editor-close">×</button></div>
      <div class="board-editor-body"><div class="board-editor-memo"></div></div>
      <div class="board-editor-actions"><button class="task-organize-btn">요약</button><button class="board-editor-delete">삭제</button></div>
      <div class="board-editor-resize"></div>`
    const host = document.getElementById('editor-host')!
    host.style.cssText = 'display: flex; flex: 1; flex-direction: column; min-height: 0'
    frame.querySelector('.board-editor-memo')!.append(host)
    document.body.append(frame)
  })
  await page.evaluate(() => window.editorHarness.handle.current!.openFind())
  await page.getByPlaceholder('메모 내 검색').fill('배포')
  await page.evaluate(() => document.fonts.ready)
  await expect(page.locator('.board-card-editor')).toHaveScreenshot('card-editor-find.png', { animations: 'disabled', caret: 'hide' })
})
