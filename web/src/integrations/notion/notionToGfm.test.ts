import { describe, expect, it } from 'vitest'
import { notionToGfm, quoteBlock } from './notionToGfm'

describe('notionToGfm', () => {
  it.each([
    ['a callout with an emoji icon', '<callout icon="💡">\n첫 줄\n둘째 줄\n</callout>', '> 💡 첫 줄\n> 둘째 줄\n'],
    ['a toggle titled by attribute', '<toggle title="더 보기">\n본문\n</toggle>', '<details><summary>더 보기</summary>\n\n본문\n\n</details>\n'],
    ['a toggle without attributes', '<toggle>\n## 요약 줄\n문단\n</toggle>', '<details><summary>## 요약 줄</summary>\n\n문단\n\n</details>\n'],
    ['an empty toggle', '<toggle></toggle>', '<details><summary>펼치기</summary>\n\n</details>\n'],
    ['columns', '<columns><column>왼쪽</column><column>오른쪽</column></columns>', '왼쪽\n\n오른쪽\n'],
    ['a page element with content', '<page url="https://www.notion.so/a">  계획  </page>', '[계획](https://www.notion.so/a)\n'],
    ['a page element without content or title', '<page url="https://www.notion.so/a"></page>', '[https://www.notion.so/a](https://www.notion.so/a)\n'],
    ['a page element without anything', '<child_page></child_page>', '(페이지)\n'],
    ['a data-url attribute answering url', '<database data-url="https://www.notion.so/d">표</database>', '[표](https://www.notion.so/d)\n'],
    ['a self-closing mention with a label', 'by <mention name="김" href="https://www.notion.so/u"/>', 'by [김](https://www.notion.so/u)\n'],
    ['a mention with neither address nor label', 'a <mention/> b', 'a  b\n'],
    ['a self-closing page before a paired one', '<page url="https://x.test/1"/> and <page url="https://x.test/2">two</page>', '[https://x.test/1](https://x.test/1) and [two](https://x.test/2)\n'],
    ['an unknown block with its content', 'a <unknown url="https://x.test/u">inner</unknown> b', 'a [https://x.test/u](https://x.test/u) b\n'],
    ['an unknown block without address', 'a<unknown/>b', 'ab\n'],
    ['kept tags and a styled span', 'x<br>y <u>u</u> <code>c</code> <span style="color:red">red</span>', 'x<br>y <u>u</u> <code>c</code> red\n'],
    ['a leading properties block', '  <properties>{"a":1}</properties>\n\n# Title', '# Title\n'],
    ['a properties block further down', '# T\n<properties>x</properties>', '# T\nx\n'],
    ['five blank lines', 'a\n\n\n\n\n\nb', 'a\n\nb\n'],
    ['Windows line breaks', '<callout>\r\na\r\nb\r\n</callout>\r\n\r\n\r\nc', '> a\n> b\n\nc\n'],
    ['empty text', '', '\n'],
  ])('%s', (_, input, output) => expect(notionToGfm(input)).toBe(output))

  it('quoteBlock trims the content’s line breaks and leaves out a missing icon', () => {
    expect(quoteBlock('\n\na\nb\n', '')).toBe('> a\n> b')
  })
})
