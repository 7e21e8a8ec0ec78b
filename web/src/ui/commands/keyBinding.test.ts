// @vitest-environment jsdom
import { describe, expect, it } from 'vitest'
import type { CommandDescriptor } from './commandDescriptor'
import { keyCommand, matchesKey } from './keyBinding'

const press = (init: KeyboardEventInit) => new KeyboardEvent('keydown', { cancelable: true, ...init })

describe('matchesKey', () => {
  it.each([
    ['Mod-n', { key: 'n', ctrlKey: true }, true],
    ['Mod-n', { key: 'n', metaKey: true }, true],
    ['Mod-n', { key: 'N', ctrlKey: true }, true],
    ['Mod-n', { key: 'n' }, false],
    ['Mod-n', { key: 'n', ctrlKey: true, shiftKey: true }, false],
    ['Mod-n', { key: 'n', ctrlKey: true, altKey: true }, false],
    ['Mod-n', { key: 'm', ctrlKey: true }, false],
    ['Alt-ArrowLeft', { key: 'ArrowLeft', altKey: true }, true],
    ['Alt-ArrowLeft', { key: 'ArrowLeft', altKey: true, ctrlKey: true }, false],
    ['Alt-ArrowLeft', { key: 'ArrowLeft', altKey: true, metaKey: true }, false],
    ['Alt-ArrowLeft', { key: 'ArrowLeft' }, false],
    ['Escape', { key: 'Escape' }, true],
    ['Escape', { key: 'Escape', shiftKey: true }, false],
    ['Any-F1', { key: 'F1', shiftKey: true, ctrlKey: true }, true],
    ['Any-F1', { key: 'F2' }, false],
    // A key typed into the IME while it composes Hangul arrives as "Process", never as the letter.
    ['Mod-n', { key: 'Process', ctrlKey: true, isComposing: true }, false],
    ['Mod-n', {}, false],
  ])('%s and %j: %s', (name, init, expected) => {
    expect(matchesKey(press(init), name)).toBe(expected)
  })

  it('refuses a modifier it does not know', () => {
    expect(() => matchesKey(press({ key: 'n', ctrlKey: true }), 'Ctrl-n')).toThrow(RangeError)
  })
})

describe('keyCommand', () => {
  type Context = { blocked: boolean }
  const command = (id: string, extra: Partial<CommandDescriptor<Context>> = {}): CommandDescriptor<Context> => ({
    id,
    keys: ['Mod-a'],
    run: () => undefined,
    ...extra,
  })

  function typedIn(html: string, selector: string, init: KeyboardEventInit = { key: 'a', ctrlKey: true }): KeyboardEvent {
    document.body.innerHTML = html
    const event = press(init)
    document.querySelector(selector)!.dispatchEvent(event)
    return event
  }

  it.each([
    ['a text input', '<input type="text">', 'input', null],
    ['a text area', '<textarea></textarea>', 'textarea', null],
    ['an editor', '<div class="cm-editor"><div class="cm-content"></div></div>', '.cm-content', null],
    ['a checkbox', '<input type="checkbox">', 'input', 'in-text'],
    ['a button', '<button></button>', 'button', 'in-text'],
  ])('keys typed in %s reach a text-shy command only outside text', (_name, html, selector, expected) => {
    const commands = [command('in-text', { skipInText: true })]
    const event = typedIn(html, selector)
    expect(keyCommand(commands, event, { blocked: false })?.id ?? null).toBe(expected)
    document.body.innerHTML = ''
  })

  it('leaves a key an earlier listener handled to the commands that still want it', () => {
    const event = press({ key: 'a', ctrlKey: true })
    event.preventDefault()
    const commands = [command('yields', { skipHandled: true }), command('takes')]
    expect(keyCommand(commands, event, { blocked: false })?.id).toBe('takes')
  })

  it('passes over a command that does not apply, and takes the first that does', () => {
    const commands = [command('gated', { when: (context) => !context.blocked }), command('first'), command('second')]
    const event = press({ key: 'a', metaKey: true })
    expect(keyCommand(commands, event, { blocked: false })?.id).toBe('gated')
    expect(keyCommand(commands, event, { blocked: true })?.id).toBe('first')
    expect(keyCommand([command('keyless', { keys: undefined })], event, { blocked: false })).toBeNull()
  })
})
