import { describe, expect, it } from 'vitest'
import { currentMonthDir, imageMarkdown, isSupportedImage, namesOfAddress } from './attachmentNames'

describe('attachment names', () => {
  it.each([
    ['image/png', true],
    ['image/jpeg', true],
    ['image/webp', true],
    ['image/gif', true],
    ['image/svg+xml', true],
    ['image/bmp', false],
    ['image/jpg', false],
    ['IMAGE/PNG', false],
    ['', false],
    ['toString', false],
  ])('%s is supported: %s', (type, supported) => expect(isSupportedImage(type)).toBe(supported))

  it('names the month folder by the local date', () => {
    expect(currentMonthDir(new Date(2026, 0, 31, 23, 59))).toBe('2026-01')
    expect(currentMonthDir(new Date(2026, 11, 1, 0, 0))).toBe('2026-12')
  })

  it('finds the files behind a display image address', () => {
    expect(namesOfAddress('/attachments/2026-03/0123456789abcdef.png')).toEqual({
      id: '0123456789abcdef',
      display: '2026-03/0123456789abcdef.png',
      original: '2026-03/0123456789abcdef.orig.png',
      sidecar: '2026-03/0123456789abcdef.json',
      address: '/attachments/2026-03/0123456789abcdef.png',
    })
  })

  it.each([
    'attachments/2026-03/0123456789abcdef.png',
    '/attachments/2026-3/0123456789abcdef.png',
    '/attachments/2026-03/0123456789abcde.png',
    '/attachments/2026-03/0123456789abcdef.orig.png',
    '/attachments/2026-03/0123456789abcdef',
    '/attachments/2026-03/../0123456789abcdef.png',
    '/attachments/2026-03/0123456789abcdef.png?x=1',
  ])('%s names no attachment', (address) => expect(namesOfAddress(address)).toBeNull())

  it.each([
    ['cat.png', '![cat.png](/a.png)'],
    ['[draft] plan\\v2\r\n.png', '![draft  plan v2  .png](/a.png)'],
    [' [ ] ', '![image](/a.png)'],
    ['', '![image](/a.png)'],
  ])('the link of %j', (name, link) => expect(imageMarkdown(name, '/a.png')).toBe(link))
})
