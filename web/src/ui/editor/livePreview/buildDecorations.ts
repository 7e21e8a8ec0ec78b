/// One decoration pass of live preview over the visible parts of the document.
import { syntaxTree } from '@codemirror/language'
import { RangeSet, RangeValue, type EditorState, type Range } from '@codemirror/state'
import { Decoration, type DecorationSet } from '@codemirror/view'
import type { SyntaxNode } from '@lezer/common'
import { resolveAttachmentUrl } from '../../markdown/attachmentUrls'
import { editorHasFocus } from './editorFocus'
import { toExternalHttpUrl } from '../../kit/externalLinks'
import { imageTextModeField } from './imageTextMode'
import { BULLET_WIDTH_PX, CHECKBOX_WIDTH_PX, QUOTE_PADDING_PX, indentStyle, listDepth } from './layout'
import { BulletWidget } from './widgets/BulletWidget'
import { HrWidget } from './widgets/HrWidget'
import { InlineImageWidget } from './widgets/InlineImageWidget'
import { TaskCheckboxWidget } from './widgets/TaskCheckboxWidget'

export interface LivePreviewBuild {
  decorations: DecorationSet
  /// Each drawn image's whole markdown, for the cursor to step over as one unit.
  imageRanges: RangeSet<RangeValue>
  /// The image-text-mode address when that image was left as source in this pass.
  sourceShown: string | null
}

const HEADING_CLASSES: Record<string, string> = {
  ATXHeading1: 'cm-md-h1',
  ATXHeading2: 'cm-md-h2',
  ATXHeading3: 'cm-md-h3',
  ATXHeading4: 'cm-md-h4',
}
const INLINE_CLASSES: Record<string, string> = {
  StrongEmphasis: 'cm-md-strong',
  Emphasis: 'cm-md-em',
  Strikethrough: 'cm-md-strike',
  InlineCode: 'cm-md-inline-code',
}
const FENCE_CLOSE = /^\s*(`{3,}|~{3,})\s*$/
const HIDE = Decoration.replace({})
const marks = new Map<string, Decoration>()
function markOf(cls: string): Decoration {
  let mark = marks.get(cls)
  if (!mark) marks.set(cls, (mark = Decoration.mark({ class: cls })))
  return mark
}
const imageRange = new (class extends RangeValue {})()

type CodePosition = 'first' | 'mid' | 'last' | 'single'

interface LineLook {
  quote: boolean
  code?: CodePosition
  indent?: { depth: number; hang: number }
}

/// Lines covered by any selection range, only while the editor has focus.
export function activeLines(state: EditorState): Set<number> {
  const lines = new Set<number>()
  if (!editorHasFocus(state)) return lines
  for (const range of state.selection.ranges) {
    const last = state.doc.lineAt(range.to).number
    for (let line = state.doc.lineAt(range.from).number; line <= last; line++) lines.add(line)
  }
  return lines
}

/// Whether a selection range of the focused editor overlaps the lines of `from..to`.
export function blockTouched(state: EditorState, from: number, to: number): boolean {
  if (!editorHasFocus(state)) return false
  const start = state.doc.lineAt(from).from
  const end = state.doc.lineAt(to).to
  return state.selection.ranges.some((range) => range.from <= end && range.to >= start)
}

function codeRunPositions(count: number): CodePosition[] {
  if (count === 1) return ['single']
  return Array.from({ length: count }, (_, i) => (i === 0 ? 'first' : i === count - 1 ? 'last' : 'mid'))
}

class PassBuilder {
  readonly ranges: Range<Decoration>[] = []
  readonly images: Range<RangeValue>[] = []
  readonly lines = new Map<number, LineLook>()
  readonly active: Set<number>
  sourceShown: string | null = null
  readonly textMode: string | null
  private readonly seen = new Set<string>()

  constructor(readonly state: EditorState) {
    this.active = activeLines(state)
    this.textMode = state.field(imageTextModeField, false) ?? null
  }

  lineAt(pos: number) {
    return this.state.doc.lineAt(pos)
  }

  isActive(pos: number): boolean {
    return this.active.has(this.lineAt(pos).number)
  }

  add(kind: string, from: number, to: number, decoration: Decoration): void {
    const key = `${kind}:${from}:${to}`
    if (this.seen.has(key)) return
    this.seen.add(key)
    this.ranges.push(decoration.range(from, to))
  }

  mark(cls: string, from: number, to: number, decoration = markOf(cls)): void {
    if (from < to) this.add(cls, from, to, decoration)
  }

  hide(from: number, to: number, withSpace = false): void {
    if (this.isActive(from)) return
    if (withSpace && this.state.sliceDoc(to, to + 1) === ' ') to++
    if (from < to) this.add('hide', from, to, HIDE)
  }

  replace(from: number, to: number, decoration: Decoration): void {
    this.add('replace', from, to, decoration)
  }

  look(line: number): LineLook {
    let look = this.lines.get(line)
    if (!look) this.lines.set(line, (look = { quote: false }))
    return look
  }

  indent(pos: number, depth: number, hang: number): void {
    this.look(this.lineAt(pos).number).indent = { depth, hang }
  }

  finish(): LivePreviewBuild {
    for (const [number, look] of this.lines) {
      const classes: string[] = []
      if (look.quote) classes.push('cm-md-quoteline')
      if (look.code) {
        classes.push('cm-md-codeblock')
        if (look.code === 'first' || look.code === 'single') classes.push('cm-md-codeblock-first')
        if (look.code === 'last' || look.code === 'single') classes.push('cm-md-codeblock-last')
      }
      const attributes: Record<string, string> = {}
      if (classes.length) attributes.class = classes.join(' ')
      if (look.indent) {
        attributes.style = indentStyle(look.indent.depth, look.indent.hang, look.quote ? QUOTE_PADDING_PX : 0)
      }
      if (Object.keys(attributes).length === 0) continue
      const from = this.state.doc.line(number).from
      this.ranges.push(Decoration.line({ attributes }).range(from))
    }
    return {
      decorations: Decoration.set(this.ranges, true),
      imageRanges: RangeSet.of(this.images, true),
      sourceShown: this.sourceShown,
    }
  }
}

function lastChild(node: SyntaxNode, name: string): SyntaxNode | null {
  let found: SyntaxNode | null = null
  for (let child = node.firstChild; child; child = child.nextSibling) if (child.name === name) found = child
  return found
}

function linkMark(pass: PassBuilder, from: number, to: number, urlText: string): void {
  const url = toExternalHttpUrl(urlText)
  if (url === null || pass.isActive(from)) return
  pass.mark('cm-md-link', from, to, Decoration.mark({ class: 'cm-md-link', attributes: { 'data-url': url } }))
}

function taskMarker(pass: PassBuilder, node: SyntaxNode): void {
  const task = node.parent
  const item = task?.parent
  if (task?.name !== 'Task' || item?.name !== 'ListItem' || item.firstChild?.name !== 'ListMark') return
  if (blockTouched(pass.state, task.from, task.to)) return
  const start = pass.lineAt(item.firstChild.from).from
  let end = node.to
  if (pass.state.sliceDoc(end, end + 1) === ' ') end++
  const checked = pass.state.sliceDoc(node.from, node.to).toLowerCase() === '[x]'
  pass.replace(start, end, Decoration.replace({ widget: new TaskCheckboxWidget(checked) }))
  pass.indent(start, listDepth(item), CHECKBOX_WIDTH_PX)
}

function listMark(pass: PassBuilder, node: SyntaxNode): void {
  const item = node.parent
  if (item?.name !== 'ListItem' || node.nextSibling?.name === 'Task' || pass.isActive(node.from)) return
  const depth = listDepth(item)
  const lineStart = pass.lineAt(node.from).from
  const mark = pass.state.sliceDoc(node.from, node.to)
  if (mark === '-' || mark === '*' || mark === '+') {
    let end = node.to
    if (pass.state.sliceDoc(end, end + 1) === ' ') end++
    pass.replace(lineStart, end, Decoration.replace({ widget: new BulletWidget(depth) }))
    pass.indent(lineStart, depth, BULLET_WIDTH_PX)
  } else {
    pass.hide(lineStart, node.from)
    pass.indent(lineStart, depth, 0)
  }
}

function listParagraph(pass: PassBuilder, node: SyntaxNode): void {
  if (node.parent?.name !== 'ListItem') return
  const depth = listDepth(node.parent)
  const first = pass.lineAt(node.from).number
  const last = pass.lineAt(node.to).number
  for (let number = first + 1; number <= last; number++) {
    if (pass.active.has(number) || pass.lines.get(number)?.indent) continue
    const line = pass.state.doc.line(number)
    const leading = /^[ \t]*/.exec(line.text)![0].length
    pass.hide(line.from, line.from + leading)
    pass.indent(line.from, depth, 0)
  }
}

function fencedCode(pass: PassBuilder, node: SyntaxNode): void {
  const doc = pass.state.doc
  const first = doc.lineAt(node.from)
  const last = doc.lineAt(node.to)
  for (let number = first.number; number <= last.number; number++) {
    pass.look(number).code = number === first.number ? 'first' : number === last.number ? 'last' : 'mid'
  }
  if (blockTouched(pass.state, node.from, node.to)) return
  const open = node.firstChild
  if (open?.name === 'CodeMark') pass.hide(open.from, first.to)
  if (last.number === first.number) return
  const fence = FENCE_CLOSE.exec(last.text)
  if (fence && open && fence[1][0] === doc.sliceString(open.from, open.from + 1)) {
    pass.hide(last.from + last.text.indexOf(fence[1]), last.to)
  }
}

function indentedCode(pass: PassBuilder, node: SyntaxNode): void {
  const doc = pass.state.doc
  const run: number[] = []
  const flush = () => {
    codeRunPositions(run.length).forEach((position, i) => (pass.look(run[i]).code = position))
    run.length = 0
  }
  for (let number = doc.lineAt(node.from).number; number <= doc.lineAt(node.to).number; number++) {
    if (doc.line(number).text.trim() === '') flush()
    else run.push(number)
  }
  flush()
}

function image(pass: PassBuilder, node: SyntaxNode): void {
  const url = node.getChild('URL')
  if (!url) return
  const address = pass.state.sliceDoc(url.from, url.to)
  if (address === pass.textMode && pass.isActive(node.from)) {
    pass.sourceShown = address
    return
  }
  const text = pass.state.sliceDoc(node.from, node.to)
  const alt = text.slice(2, Math.max(2, text.indexOf(']')))
  const resolved = resolveAttachmentUrl(address)
  const widget = new InlineImageWidget(resolved?.display ?? address, resolved?.original ?? address, alt, address)
  pass.replace(node.from, node.to, Decoration.replace({ widget }))
  pass.images.push(imageRange.range(node.from, node.to))
}

// Returns false to skip the node's children.
function visit(pass: PassBuilder, node: SyntaxNode): boolean {
  const { name, from, to } = node
  const parent = node.parent?.name
  if (HEADING_CLASSES[name]) pass.mark(HEADING_CLASSES[name], from, to)
  if (INLINE_CLASSES[name]) pass.mark(INLINE_CLASSES[name], from, to)
  switch (name) {
    case 'Table':
      return false
    case 'HeaderMark':
    case 'QuoteMark':
      pass.mark('cm-md-syntax', from, to)
      pass.hide(from, to, true)
      break
    case 'EmphasisMark':
    case 'StrikethroughMark':
      pass.mark('cm-md-syntax', from, to)
      pass.hide(from, to)
      break
    case 'TaskMarker':
      pass.mark('cm-md-syntax', from, to)
      taskMarker(pass, node)
      break
    case 'Blockquote':
      for (let number = pass.lineAt(from).number; number <= pass.lineAt(to).number; number++) pass.look(number).quote = true
      break
    case 'Paragraph':
      listParagraph(pass, node)
      break
    case 'HorizontalRule':
      pass.mark('cm-md-syntax', from, to)
      if (!pass.isActive(from)) pass.replace(from, to, Decoration.replace({ widget: new HrWidget() }))
      return false
    case 'CodeBlock':
      indentedCode(pass, node)
      return false
    case 'FencedCode':
      fencedCode(pass, node)
      break
    case 'CodeMark':
      pass.mark('cm-md-syntax', from, to)
      if (parent === 'InlineCode') pass.hide(from, to)
      break
    case 'Image':
      image(pass, node)
      return false
    case 'Link': {
      pass.mark('cm-md-linkcolor', from, to)
      const url = lastChild(node, 'URL')
      if (url) linkMark(pass, from, to, pass.state.sliceDoc(url.from, url.to))
      break
    }
    case 'LinkMark':
      pass.mark('cm-md-syntax', from, to)
      if (parent === 'Link') pass.hide(from, to)
      break
    case 'URL':
      if (parent === 'Link') {
        if (lastChild(node.parent!, 'URL')?.from === from) pass.hide(from, to)
      } else {
        pass.mark('cm-md-linkcolor', from, to)
        linkMark(pass, from, to, pass.state.sliceDoc(from, to))
      }
      break
    case 'ListMark':
      pass.mark('cm-md-syntax', from, to)
      listMark(pass, node)
      break
  }
  return true
}

/// Decorates `ranges` of the document (the viewport's visible ranges): marks everywhere, hidden
/// syntax and widgets off the active lines. Tables are left to their own field.
export function buildLivePreview(state: EditorState, ranges: readonly { from: number; to: number }[]): LivePreviewBuild {
  const pass = new PassBuilder(state)
  const tree = syntaxTree(state)
  for (const { from, to } of ranges) {
    tree.iterate({ from, to, enter: (ref) => visit(pass, ref.node) })
  }
  return pass.finish()
}
