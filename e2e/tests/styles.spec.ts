// The style sheet as the engine computes it: both palettes, inline markdown colours, print media,
// the stacking ladder and the breakpoints. Probe elements are added to the real page.
import type { Page } from '@playwright/test'
import { computedRgba, expectClose, expected, installProbe, setTheme, variableRgba, type Colour } from '../support/colourProbe'
import { expect, test } from '../support/shell'

const PALETTE: [string, Colour, Colour][] = [
  ['--bg-primary', ['#fbf8cc', 0.3, 'white'], '#171226'],
  ['--bg-secondary', ['#fbf8cc', 0.55, 'white'], ['#171226', 0.84, '#524a78']],
  ['--bg-tertiary', ['#fde4cf', 0.6, 'white'], ['#171226', 0.72, '#524a78']],
  ['--bg-hover', ['#cfbaf0', 0.25, 'white'], ['#171226', 0.55, '#524a78']],
  ['--border-color', ['#cfbaf0', 0.5, 'white'], ['#524a78', 0.55, '#171226']],
  ['--text-primary', '#474060', ['#e0b1cb', 0.22, 'white']],
  ['--text-secondary', '#6c6486', '#e0b1cb'],
  ['--text-muted', '#958da9', '#be95c4'],
  ['--accent-blue', ['#a3c4f3', 0.6, '#2c477c'], '#a6baf0'],
  ['--accent-green', ['#98f5e1', 0.45, '#146650'], '#82d4b4'],
  ['--accent-red', ['#ffcfd2', 0.5, '#a32c40'], '#f49bb0'],
  ['--accent-orange', ['#fde4cf', 0.45, '#b05a1e'], '#e9ae85'],
  ['--task-memo', ['#f1c0e8', 0.45, '#93307c'], '#e3c07a'],
  ['--folder-color-0', '#a08b1f', '#fbf8cc'],
  ['--folder-color-1', '#b3702f', '#fde4cf'],
  ['--folder-color-2', '#c25563', '#ffcfd2'],
  ['--folder-color-3', '#a94b95', '#f1c0e8'],
  ['--folder-color-4', '#7d5fc0', '#cfbaf0'],
  ['--folder-color-5', '#4a6fc0', '#a3c4f3'],
  ['--folder-color-6', '#2f8bb8', '#90dbf4'],
  ['--folder-color-7', '#1f9aa8', '#8eecf5'],
  ['--folder-color-8', '#17997d', '#98f5e1'],
  ['--folder-color-9', '#3d9a4e', '#b9fbc0'],
  ['--md-h1-color', '#bd71ad', '#d98cc8'],
  ['--md-h2-color', '#7392c3', '#9db4e8'],
  ['--md-h3-color', '#4fa691', '#6fc7ac'],
  ['--md-h4-color', '#c08552', '#e0a272'],
  ['--md-bold-color', '#474060', '#e8dff5'],
  ['--md-italic-color', '#8a63b8', '#b79adf'],
  ['--md-code-color', '#e8e4f0', '#e8e4f0'],
  ['--md-code-bg', '#2d2b3d', '#1a1235'],
  ['--md-quote-color', '#6c6486', '#a795c4'],
  ['--md-hr-color', '#d5c9ee', '#5e548e'],
]

async function openPage(page: Page, url: string) {
  await page.goto(url)
  await expect(page.getByTestId('app-root')).toBeVisible()
  // The workspace puts the stored theme and markdown colours on the root at start; the probes
  // begin from the bare sheet once it has.
  await expect.poll(() => page.evaluate(() => document.documentElement.style.getPropertyValue('--md-h1-color'))).not.toBe('')
  await page.evaluate(() => document.documentElement.removeAttribute('style'))
}

test('every theme variable resolves to its value in both palettes, and the switch changes nothing else', async ({ page, shell }) => {
  await openPage(page, shell.url)
  await installProbe(page)
  for (const theme of ['light', 'dark'] as const) {
    await setTheme(page, theme)
    for (const [name, light, dark] of PALETTE) expectClose(await variableRgba(page, name), expected(theme === 'dark' ? dark : light), `${theme} ${name}`)
  }

  const rootProperties = (dark: boolean) =>
    page.evaluate((isDark) => {
      const root = document.documentElement
      if (isDark) root.setAttribute('data-theme', 'dark')
      else root.removeAttribute('data-theme')
      const style = getComputedStyle(root)
      const values: Record<string, string> = {}
      for (const name of Array.from(style)) if (name.startsWith('--')) values[name] = style.getPropertyValue(name).trim()
      return values
    }, dark)
  const light = await rootProperties(false)
  const dark = await rootProperties(true)
  const changed = Object.keys(light).filter((name) => light[name] !== dark[name]).sort()
  const palette = PALETTE.filter(([, l, d]) => JSON.stringify(l) !== JSON.stringify(d)).map(([name]) => name).sort()
  expect(changed).toEqual(palette)
  expect(dark['--radius']).toBe('6px')
  expect(await page.evaluate(() => getComputedStyle(document.documentElement).colorScheme)).toBe('dark')
})

test('the light page background is the theme colour of the boot', async ({ page, shell }) => {
  await openPage(page, shell.url)
  await installProbe(page)
  expectClose(await computedRgba(page, 'body', 'backgroundColor'), expected('#fefdf0'), 'body')
  expect(await page.locator('meta[name="theme-color"]').getAttribute('content')).toBe('#fefdf0')
})

test('a heading colour set inline on the root wins over both palettes', async ({ page, shell }) => {
  await openPage(page, shell.url)
  await installProbe(page)
  await page.evaluate(() => {
    document.documentElement.style.setProperty('--md-h1-color', '#123456')
    const body = document.createElement('div')
    body.className = 'md-body'
    body.innerHTML = '<h1>제목</h1><h2>제목</h2>'
    document.body.append(body)
  })
  for (const theme of ['light', 'dark'] as const) {
    await setTheme(page, theme)
    expectClose(await computedRgba(page, '.md-body h1'), expected('#123456'), `${theme} h1`)
    expectClose(await computedRgba(page, '.md-body h2'), expected(theme === 'dark' ? '#9db4e8' : '#7392c3'), `${theme} h2`)
  }
})

test('printing shows only the print area, in the neutral palette whatever the theme', async ({ page, shell }) => {
  await openPage(page, shell.url)
  await installProbe(page)
  await setTheme(page, 'dark')
  await page.evaluate(() => {
    document.documentElement.style.setProperty('--md-h1-color', '#123456')
    const area = document.createElement('div')
    area.className = 'note-print-area'
    area.innerHTML = '<div class="md-body"><h1>제목</h1><p>본문 <strong>굵게</strong> <a href="#x">링크</a></p></div>'
    document.body.append(area)
  })
  const area = page.locator('.note-print-area')
  await expect(area).toBeHidden()
  await expect(page.locator('#root')).toBeVisible()

  await page.emulateMedia({ media: 'print' })
  await expect(area).toBeVisible()
  await expect(page.locator('#root')).toBeHidden()
  const neutral: [string, string, string][] = [
    ['.note-print-area', 'backgroundColor', '#ffffff'],
    ['.note-print-area h1', 'color', '#111111'],
    ['.note-print-area strong', 'color', '#111111'],
    ['.note-print-area a', 'color', '#2c5aa0'],
  ]
  for (const [selector, property, colour] of neutral) expectClose(await computedRgba(page, selector, property), expected(colour), selector)
  const sizes = await page.evaluate(() =>
    ['.note-print-area', '.note-print-area h1'].map((selector) => parseFloat(getComputedStyle(document.querySelector(selector)!).fontSize)),
  )
  expect(sizes[0]).toBeCloseTo(16, 0) // 12 pt
  expect(sizes[1]).toBeCloseTo(21.33, 1) // 16 pt
})

test('layers stack in the order of the ladder, whatever their order in the document', async ({ page, shell }) => {
  await openPage(page, shell.url)
  // One layer of each rung, highest first, so that document order alone would stack them the other way round.
  const ladder = [
    'ui-inspector-overlay',
    'task-modal-overlay task-confirm-overlay',
    'emoji-picker-popup',
    'task-modal-overlay',
    'folder-context-menu',
    'home-calendar-move-preview',
    'error-toast',
    'task-search-panel',
    'task-todo-panel open',
  ]
  const order = await page.evaluate((classes) => {
    for (const className of classes) {
      const layer = document.createElement('div')
      layer.className = className
      layer.dataset.layer = className
      Object.assign(layer.style, { top: '0px', left: '0px', right: 'auto', bottom: 'auto', width: '400px', height: '400px', animation: 'none' })
      document.body.append(layer)
    }
    const seen: string[] = []
    for (let i = 0; i < classes.length; i++) {
      const top = document.elementFromPoint(200, 200)?.closest<HTMLElement>('[data-layer]')
      if (!top) break
      seen.push(top.dataset.layer!)
      top.remove()
    }
    return seen
  }, ladder)
  expect(order).toEqual(ladder)
})

test('the frame changes shape at the narrow-desktop and the dashboard breakpoints', async ({ page, shell }) => {
  await openPage(page, shell.url)
  await page.evaluate(() => {
    document.getElementById('root')!.innerHTML = `
      <div class="app"><div class="task-view">
        <div class="memo-view-header"><div class="memo-view-title"><h1>오르반 노트</h1></div></div>
        <div class="task-view-body">
          <aside class="task-sidebar" id="sidebar"></aside>
          <main class="task-main"><div class="home-dashboard"><div class="home-dashboard-inner"><div class="home-main">
            <div class="home-widget-slot" data-home-widget="calendar" style="--home-widget-column: 1; --home-widget-row: 1; --home-widget-span: 4">
              <section class="home-section home-calendar"><div class="home-calendar-grid"></div></section>
            </div>
            <div class="home-widget-slot" data-home-widget="todos" style="--home-widget-column: 2; --home-widget-row: 1; --home-widget-span: 1">
              <button class="home-widget-drag-handle"></button><section class="home-section"></section>
            </div>
          </div></div></div>
          <div class="theme-creator"><div class="theme-color-row"><label class="theme-color-label">제목 1</label></div></div>
          </main>
        </div>
      </div></div>`
  })
  const measure = () =>
    page.evaluate(() => {
      const style = (selector: string) => getComputedStyle(document.querySelector(selector)!)
      return {
        header: document.querySelector('.memo-view-header')!.getBoundingClientRect().height,
        app: style('.app').flexDirection,
        colorRow: style('.theme-color-row').flexDirection,
        columns: style('.home-main').gridTemplateColumns.split(' ').length,
        handle: style('.home-widget-drag-handle').display,
        calendar: document.querySelector('[data-home-widget=calendar]')!.getBoundingClientRect().height,
        sidebar: document.getElementById('sidebar')!.getBoundingClientRect().width,
      }
    })

  const cases: [number, Partial<Awaited<ReturnType<typeof measure>>>][] = [
    [768, { header: 44, app: 'column', colorRow: 'column', columns: 1, handle: 'none' }],
    [769, { header: 48, app: 'row', colorRow: 'row', columns: 1, handle: 'none' }],
    [820, { columns: 1, handle: 'none' }],
    // Four rows of 216 px and three gaps of 14 px.
    [821, { header: 48, columns: 2, handle: 'flex', calendar: 4 * 216 + 3 * 14, sidebar: 300 }],
  ]
  for (const [width, wanted] of cases) {
    await page.setViewportSize({ width, height: 1200 })
    expect(await measure(), `at ${width} px`).toMatchObject(wanted)
  }
  await page.evaluate(() => document.getElementById('sidebar')!.classList.add('collapsed'))
  expect((await measure()).sidebar).toBe(40)
})

test('header tooltips wait 0.3 s on hover; a bar continuing into the next week is square on that side', async ({ page, shell }) => {
  await openPage(page, shell.url)
  await page.evaluate(() => {
    document.body.insertAdjacentHTML(
      'beforeend',
      `<button class="hdr-tip" id="tip" data-tip="설정" style="position:fixed;top:100px;left:100px">설정</button>
       <div class="home-calendar-week-bars" style="position:fixed;top:300px;left:0;width:700px;height:40px">
         <button class="home-calendar-bar clip-right" id="bar">회의</button>
       </div>`,
    )
  })
  const tip = () =>
    page.evaluate(() => {
      const after = getComputedStyle(document.getElementById('tip')!, '::after')
      return { delay: after.transitionDelay.split(',')[0].trim(), content: after.content }
    })
  expect(await tip()).toEqual({ delay: '0s', content: '"설정"' })
  await page.hover('#tip')
  expect((await tip()).delay).toBe('0.3s')

  const corners = await page.evaluate(() => {
    const style = getComputedStyle(document.getElementById('bar')!)
    return [style.borderTopLeftRadius, style.borderTopRightRadius]
  })
  expect(corners).toEqual(['7px', '0px'])
})

test('a dark theme stored by the last run is on the root before the first frame', async ({ page, shell }) => {
  await openPage(page, shell.url)
  await page.evaluate(() => localStorage.setItem('app_theme', 'dark'))
  await page.addInitScript(() => {
    requestAnimationFrame(() => {
      ;(window as unknown as { firstFrameTheme: string | null }).firstFrameTheme = document.documentElement.getAttribute('data-theme')
    })
  })
  await page.reload()
  await expect(page.getByTestId('app-root')).toBeVisible()
  expect(await page.evaluate(() => (window as unknown as { firstFrameTheme: string | null }).firstFrameTheme)).toBe('dark')

  await page.evaluate(() => localStorage.setItem('app_theme', 'Dark'))
  await page.reload()
  await expect(page.getByTestId('app-root')).toBeVisible()
  expect(await page.evaluate(() => document.documentElement.hasAttribute('data-theme'))).toBe(false)
})
