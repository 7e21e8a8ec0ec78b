// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { descriptionCache } from '../../data/attachments/descriptionCache'
import { useTestKit } from '../../data/testing/testKit'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'
import { ImageDescModal } from './ImageDescModal'
import { openImageDescModal } from './imageDescSignal'

const kit = useTestKit()
const ID = 'cccccccccccccccc'
const ADDRESS = `/attachments/2026-03/${ID}.png`

beforeEach(() => {
  descriptionCache.clear()
  kit.sql.database().exec(`INSERT INTO attachments (id, original_name, mime, size_bytes, display_path, description) VALUES
    ('${ID}', 'receipt.png', 'image/png', 4, 'attachments/2026-03/${ID}.png', '{"이미지설명":"카페 영수증","이미지텍스트":""}')`)
})
afterEach(cleanup)

const open = (url: string) => act(() => openImageDescModal({ url, fetchSrc: 'http://127.0.0.1:9/none.png', alt: '영수증' }))
const find = (text: string) => screen.findByText(text, undefined, { timeout: WAIT_LIMIT_MS })

describe('ImageDescModal', () => {
  it('shows a stored analysis in its two sections and closes on Escape', async () => {
    render(<ImageDescModal />)
    open(ADDRESS)
    await find('카페 영수증')
    expect(screen.getByText('이미지에서 글자를 찾지 못했습니다').className).toContain('img-desc-empty')
    expect(document.activeElement?.getAttribute('role')).toBe('dialog')
    fireEvent.keyDown(document, { key: 'Escape' })
    expect(screen.queryByRole('dialog')).toBeNull()
  })

  it('shows why a fresh analysis failed and keeps "다시 분석" enabled', async () => {
    render(<ImageDescModal />)
    open(ADDRESS)
    await find('카페 영수증')
    fireEvent.click(screen.getByRole('button', { name: '다시 분석' }))
    await find('이미지를 읽을 수 없습니다')
    expect((screen.getByRole('button', { name: '다시 분석' }) as HTMLButtonElement).disabled).toBe(false)
  })
})
