// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { parseOrganizePresets } from '../../ai/organizePresets'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { OrganizePresetSettings } from './OrganizePresetSettings'

vi.setConfig({ testTimeout: 30_000 })

const kit = useTestKit()

const stored = async () => parseOrganizePresets((await getAppSettings()).organize_presets).map((p) => `${p.title}=${p.instruction}`)
const titles = () => [...document.querySelectorAll('.organize-preset-title')].map((node) => node.textContent)
const click = (name: string, nth = 0) => fireEvent.click(screen.getAllByRole('button', { name })[nth])
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } })

async function open(presets: { id: string; title: string; instruction: string }[] = []) {
  if (presets.length) await updateAppSettings({ organize_presets: JSON.stringify(presets) })
  render(<OrganizePresetSettings />)
  await waitFor(() => expect(titles()).toEqual(presets.map((preset) => preset.title)))
}

afterEach(() => {
  cleanup()
  vi.restoreAllMocks()
})

describe('organise presets', () => {
  it('adds a preset, trimmed, once title and instruction are both filled', async () => {
    await open()
    expect(screen.getByText('추가된 지침이 없습니다')).toBeTruthy()
    click('추가')
    type('제목', ' 3줄 요약 ')
    type('지침', '   ')
    expect(screen.getByRole('button', { name: '저장' }).hasAttribute('disabled')).toBe(true)
    type('지침', ' 핵심만 3줄로 ')
    click('저장')
    await screen.findByText('저장됨')
    expect(await stored()).toEqual(['3줄 요약=핵심만 3줄로'])
    expect(screen.queryByLabelText('제목')).toBeNull()
  })

  it('edits a preset in place', async () => {
    await open([{ id: 'a', title: '요약', instruction: '짧게' }, { id: 'b', title: '목록', instruction: '목록으로' }])
    click('지침 수정', 1)
    type('지침', '번호 목록으로')
    click('저장')
    await screen.findByText('저장됨')
    expect(await stored()).toEqual(['요약=짧게', '목록=번호 목록으로'])
  })

  it('asks before deleting, and closes the form of the preset it deletes', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true)
    await open([{ id: 'a', title: '요약', instruction: '짧게' }, { id: 'b', title: '목록', instruction: '목록으로' }])
    click('지침 수정', 0)
    // The form of "요약" holds its delete button; the row of "목록" comes after it.
    click('지침 삭제', 1)
    await waitFor(async () => expect(await stored()).toEqual(['요약=짧게']))
    expect(confirm).toHaveBeenCalledWith('요약지침 "목록"을(를) 삭제할까요?')
    expect(screen.getByLabelText('제목')).toBeTruthy()

    click('지침 삭제', 0)
    await waitFor(() => expect(screen.queryByLabelText('제목')).toBeNull())
    expect(confirm).toHaveBeenLastCalledWith('요약지침 "요약"을(를) 삭제할까요?')
    await waitFor(async () => expect(await stored()).toEqual([]))
    expect(await screen.findByText('추가된 지침이 없습니다')).toBeTruthy()
  })

  it('keeps the form and shows the failure when the write fails', async () => {
    await open()
    kit.bridge.handle('plugin:sql|execute', () => {
      throw 'database is locked'
    })
    click('추가')
    type('제목', 't')
    type('지침', 'i')
    click('저장')
    await waitFor(() => expect(document.querySelector('.task-settings-error')!.textContent).toBe('database is locked'))
    expect((screen.getByLabelText('제목') as HTMLInputElement).value).toBe('t')
  })
})
