import { describe, expect, it } from 'vitest'
import { collectShareAttachments, rewriteSharedImageUrls } from './shareAttachments'

const A = '0123456789abcdef'
const B = 'fedcba9876543210'
const BASE = 'https://note.example/'

describe('rewriteSharedImageUrls', () => {
  it.each([
    ['an uploaded attachment loads from the server', `![plan](/attachments/2026-03/${A}.png)`, `![plan](https://note.example/api/shares/s1/files/${A}.png)`],
    ['a title after the address stays', `![plan](/attachments/2026-03/${A}.png "big")`, `![plan](https://note.example/api/shares/s1/files/${A}.png "big")`],
    ['the name matches without regard to case', `![x](/attachments/2026-03/${A.toUpperCase()}.PNG)`, `![x](https://note.example/api/shares/s1/files/${A}.png)`],
    ['a percent-encoded address is decoded first', `![x](/attachments/%32026-03/${A}.png)`, `![x](https://note.example/api/shares/s1/files/${A}.png)`],
    ['an attachment not uploaded shows its alternative text', `![diagram](/attachments/2026-03/${B}.jpg)`, '(이미지: diagram)'],
    ['an attachment not uploaded without alternative text vanishes', `a ![](/attachments/2026-03/${B}.jpg) b`, 'a  b'],
    ['a web image stays', '![web](https://example.com/x.png)', '![web](https://example.com/x.png)'],
    ['a plain link to an attachment stays', `[file](/attachments/2026-03/${A}.png)`, `[file](/attachments/2026-03/${A}.png)`],
    ['an unsupported type is no attachment', `![x](/attachments/2026-03/${A}.bmp)`, `![x](/attachments/2026-03/${A}.bmp)`],
  ])('%s', (_, body, shown) => expect(rewriteSharedImageUrls(body, 's1', BASE, [`${A}.PNG`])).toBe(shown))
})

describe('collectShareAttachments', () => {
  it('takes each file once, lower case, with its vault path and type', () => {
    const content = `![a](/attachments/2026-03/${A}.png) ![b](/attachments/2026-03/${A.toUpperCase()}.PNG) ![c](/attachments/old/deep/${B}.svg)`
    expect(collectShareAttachments(content).map(({ rel, name, mime }) => [rel, name, mime])).toEqual([
      [`attachments/2026-03/${A}.png`, `${A}.png`, 'image/png'],
      [`attachments/old/deep/${B}.svg`, `${B}.svg`, 'image/svg+xml'],
    ])
  })

  it.each([
    ['a parent folder', `/attachments/../${A}.png`],
    ['an encoded parent folder', `/attachments/%2E%2E/%2e%2e/${A}.png`],
    ['a backslash', `/attachments/a%5C..%5C${A}.png`],
    ['a NUL', `/attachments/a%00/${A}.png`],
  ])('leaves out an address with %s', (_, url) => expect(collectShareAttachments(`![x](${url})`)).toEqual([]))
})
