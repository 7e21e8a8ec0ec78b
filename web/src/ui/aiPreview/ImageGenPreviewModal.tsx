/// The infographic conversion: orientation and instructions for this one conversion, then the
/// generated image with its storage progress, "PNG 저장" and "메모에 삽입".
import { ImagePlus, Sparkles } from 'lucide-react'
import { useState } from 'react'
import type { Orientation } from '../../ai/infographic/infographicImage'
import { DEFAULT_IMAGE_INSTRUCTIONS } from '../../ai/infographic/infographicInstructions'
import type { SaveStatus } from '../../ai/infographic/infographicConversion'
import { GenerationModalFrame, LoadingRow, PreviewActions } from './PreviewModalFrame'

export const ORIENTATION_OPTIONS: readonly { id: Orientation; label: string; title: string }[] = [
  { id: 'auto', label: '자동', title: '모델이 내용에 맞춰 방향을 정합니다' },
  { id: 'landscape', label: '가로', title: '가로형(1536×1024)으로 생성합니다' },
  { id: 'portrait', label: '세로', title: '세로형(1024×1536)으로 생성합니다' },
]

const ORIENTATION_KEY = 'img_gen_orientation'

/// The orientation chosen last; anything but landscape or portrait reads as auto.
export function storedOrientation(): Orientation {
  try {
    const stored = localStorage.getItem(ORIENTATION_KEY)
    return stored === 'landscape' || stored === 'portrait' ? stored : 'auto'
  } catch {
    return 'auto'
  }
}

function storeOrientation(orientation: Orientation) {
  try {
    if (orientation === 'auto') localStorage.removeItem(ORIENTATION_KEY)
    else localStorage.setItem(ORIENTATION_KEY, orientation)
  } catch {
    // Without storage the choice lasts for this dialog only.
  }
}

export interface ImageGenPreviewModalProps {
  dataUri: string | null
  error: string | null
  started: boolean
  busy: boolean
  saveStatus: SaveStatus
  onGenerate(orientation: Orientation, instructions: string): void
  onSavePng(): void
  onInsert(): void
  onClose(): void
  container?: HTMLElement | null
}

export function ImageGenPreviewModal(props: ImageGenPreviewModalProps) {
  const { dataUri, error, started, busy, saveStatus } = props
  const [orientation, setOrientation] = useState<Orientation>(storedOrientation)
  const [instructions, setInstructions] = useState(DEFAULT_IMAGE_INSTRUCTIONS)
  const setup = !started && !dataUri && !error
  const blank = !instructions.trim()
  const generate = () => {
    storeOrientation(orientation)
    props.onGenerate(orientation, instructions)
  }

  return (
    <GenerationModalFrame variant="img-gen-modal" icon={<ImagePlus size={16} />} title="인포그래픽 변환" busy={busy} onClose={props.onClose} container={props.container}>
      {setup && (
        <>
          <div className="img-gen-instructions-help">변환이 완료되면 이미지가 담긴 새 메모를 만들고 원본 메모에 자동으로 연결합니다.</div>
          <div className="img-gen-options" role="radiogroup" aria-label="이미지 방향">
            <span>이미지 방향</span>
            {ORIENTATION_OPTIONS.map((option) => (
              <label key={option.id} className="img-gen-orient" title={option.title}>
                <input type="radio" name="img-gen-orientation" checked={orientation === option.id} onChange={() => setOrientation(option.id)} />
                {option.label}
              </label>
            ))}
          </div>
          <div className="img-gen-instructions">
            <div className="img-gen-instructions-header">
              <span>인포그래픽 변환 지침</span>
              <button type="button" className="task-save-btn" disabled={instructions === DEFAULT_IMAGE_INSTRUCTIONS} onClick={() => setInstructions(DEFAULT_IMAGE_INSTRUCTIONS)}>
                기본 지침으로 되돌리기
              </button>
            </div>
            <div className="img-gen-instructions-help">수정한 지침은 이번 인포그래픽 변환에만 적용됩니다. 다시 열면 기본 지침으로 돌아갑니다.</div>
            <textarea
              className="img-gen-instructions-input"
              aria-label="인포그래픽 변환 지침"
              aria-invalid={blank}
              rows={12}
              value={instructions}
              onChange={(event) => setInstructions(event.target.value)}
            />
            <div className="img-gen-instructions-help">메모 제목·본문과 선택한 방향의 배치 지침은 변환 시 자동으로 함께 전달됩니다.</div>
            {blank && <div className="todo-gen-error">인포그래픽 변환 지침을 입력하거나 기본 지침으로 되돌려 주세요.</div>}
          </div>
        </>
      )}
      {started && !dataUri && !error && <LoadingRow text="인포그래픽 변환 중… (수십 초 걸릴 수 있습니다)" />}
      {saveStatus === 'saving' && <LoadingRow text="인포그래픽 메모 저장 및 원본 연결 중…" />}
      {saveStatus === 'saved' && <div className="todo-gen-loading">원본 메모에 연결된 인포그래픽 메모를 만들었습니다.</div>}
      {error && (
        <div className="todo-gen-error" role="alert">
          {error}
        </div>
      )}
      {dataUri && (
        <div className="img-gen-preview">
          <img src={dataUri} alt="생성된 인포그래픽 미리보기" />
        </div>
      )}
      <PreviewActions>
        <button type="button" className="task-save-btn" disabled={busy} onClick={props.onClose}>
          {dataUri || error ? '닫기' : '취소'}
        </button>
        {setup ? (
          <button
            type="button"
            className="task-save-btn task-organize-btn"
            title="선택한 방향과 입력한 지침으로 인포그래픽을 변환하고 연결 메모로 저장합니다"
            disabled={busy || blank}
            onClick={generate}
          >
            <Sparkles size={14} /> 변환
          </button>
        ) : (
          <>
            <button type="button" className="task-save-btn" title="생성된 이미지를 PNG 파일로 저장" disabled={!dataUri || busy} onClick={props.onSavePng}>
              PNG 저장
            </button>
            <button type="button" className="task-save-btn task-organize-btn" title="생성된 이미지를 현재 메모 본문에 삽입" disabled={!dataUri || busy} onClick={props.onInsert}>
              {busy && <span className="meeting-search-spinner" />} 메모에 삽입
            </button>
          </>
        )}
      </PreviewActions>
    </GenerationModalFrame>
  )
}
