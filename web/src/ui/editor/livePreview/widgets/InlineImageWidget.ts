import { EditorView, WidgetType } from '@codemirror/view'
import { openImageDescModal } from '../../../imageDescription/imageDescSignal'
import { exportAttachmentImage } from '../../../imageExport/saveImageFile'
import { deleteImageAt, showImageSource } from '../imageActions'
import { beginImageDrag } from '../imageDrag'

function actionButton(label: string, title: string, action: () => void): HTMLButtonElement {
  const button = document.createElement('button')
  button.type = 'button'
  button.textContent = label
  button.title = title
  // Presses and clicks on the buttons never reach the editor.
  const keep = (event: Event) => {
    event.preventDefault()
    event.stopPropagation()
  }
  button.addEventListener('pointerdown', keep)
  button.addEventListener('mousedown', keep)
  button.addEventListener('click', (event) => {
    keep(event)
    action()
  })
  return button
}

const SAVE_LABEL = '저장하기'
const SAVE_TITLE = '이미지 파일로 저장'

/// Shows the save's progress on the button and returns it to "저장하기" after a success or a failure.
function saveButton(image: { displaySrc: string; originalSrc: string; markdownUrl: string; alt: string }): HTMLButtonElement {
  let running = false
  const show = (label: string, title: string) => {
    button.textContent = label
    button.title = title
  }
  const resetLater = (label: string, ms: number) =>
    setTimeout(() => {
      if (button.textContent === label) show(SAVE_LABEL, SAVE_TITLE)
    }, ms)
  const button = actionButton(SAVE_LABEL, SAVE_TITLE, () => {
    if (running) return
    running = true
    show('저장 중…', '이미지 저장 중')
    exportAttachmentImage(image)
      .then((result) => {
        if (result === 'cancelled') return show(SAVE_LABEL, SAVE_TITLE)
        show('저장됨', SAVE_TITLE)
        resetLater('저장됨', 1500)
      })
      .catch((error: unknown) => {
        show('저장 실패', error instanceof Error ? error.message : String(error))
        resetLater('저장 실패', 2500)
      })
      .finally(() => {
        running = false
      })
  })
  return button
}

/// An image drawn in place of its markdown, with delete, show-source, description and save buttons; dragging the
/// picture moves the markdown.
export class InlineImageWidget extends WidgetType {
  constructor(
    readonly display: string,
    readonly original: string,
    readonly alt: string,
    readonly address: string,
  ) {
    super()
  }

  eq(other: InlineImageWidget): boolean {
    return other.display === this.display && other.original === this.original && other.address === this.address
  }

  toDOM(view: EditorView): HTMLElement {
    const wrap = document.createElement('span')
    wrap.className = 'cm-md-image-wrap'
    const image = document.createElement('img')
    // An address that leads out of the attachments folder resolves to nothing to load.
    if (this.display) {
      image.src = this.display
      image.className = 'md-attachment cm-md-image'
      image.setAttribute('data-original', this.original)
    } else {
      image.className = 'cm-md-image'
    }
    image.alt = this.alt
    image.loading = 'lazy'
    image.draggable = false
    image.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return
      event.preventDefault()
      event.stopPropagation()
      beginImageDrag(view, image, view.posAtDOM(wrap), event)
    })

    const actions = document.createElement('span')
    actions.className = 'cm-md-image-actions'
    actions.append(
      actionButton('×', '이미지 삭제', () => deleteImageAt(view, view.posAtDOM(wrap), this.address)),
      actionButton('텍스트로 보기', '마크다운 원문 보기', () => showImageSource(view, view.posAtDOM(wrap), this.address)),
      actionButton('설명 보기', 'AI가 분석한 이미지 설명·텍스트 보기', () =>
        openImageDescModal({ url: this.address, fetchSrc: this.display, alt: this.alt }),
      ),
      saveButton({ displaySrc: this.display, originalSrc: this.original, markdownUrl: this.address, alt: this.alt }),
    )
    wrap.append(image, actions)
    return wrap
  }

  ignoreEvent(): boolean {
    return true
  }
}
