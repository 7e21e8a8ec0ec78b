// @vitest-environment jsdom
import { act } from 'react'
import { createRoot } from 'react-dom/client'
import { afterEach, expect, it } from 'vitest'
import { Markdown } from './Markdown'

;(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true
const host = document.createElement('div')
const root = createRoot(host)
afterEach(() => act(() => root.render(null)))

it.each([
  [undefined, undefined, 'md-body', null],
  ['chat-answer', true, 'md-body chat-answer', '9'],
])('with class %j and taskLinks %j renders one div of class %j', (className, taskLinks, cls, id) => {
  act(() => root.render(<Markdown text={'**hi** [card](note://9)'} className={className} taskLinks={taskLinks} />))
  const body = host.firstElementChild as HTMLElement
  expect(host.children).toHaveLength(1)
  expect(body.className).toBe(cls)
  expect(body.querySelector('strong')?.textContent).toBe('hi')
  expect(body.querySelector('a')?.getAttribute('data-task-id') ?? null).toBe(id)
})

it.each([
  [false, ['H2', '#text', 'P', '#text', 'PRE', '#text']],
  [true, ['H2', 'P', 'PRE']],
])('compact %j leaves out only the line breaks between blocks', (compact, nodes) => {
  const text = '## head\n\nline one\nline two\n\n```\ncode\n\n  kept\n```'
  act(() => root.render(<Markdown text={text} compact={compact} />))
  const body = host.firstElementChild as HTMLElement
  expect([...body.childNodes].map((node) => node.nodeName)).toEqual(nodes)
  expect(body.querySelector('p')?.innerHTML).toBe('line one<br>line two')
  expect(body.querySelector('pre')?.textContent).toBe('code\n\n  kept\n')
})
