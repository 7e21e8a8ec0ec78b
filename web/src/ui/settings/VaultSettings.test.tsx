// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { syncControl, vaultWatchControl } from '../../data/ports/vaultFollowers'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import type { VaultInspection, VaultLocation } from '../../data/vaultBridge'
import { VaultSettings } from './VaultSettings'

// A machine busy with both time-zone runs is slow, not wrong: queries wait for the page, not the clock.
vi.setConfig({ testTimeout: 30_000 })

const CURRENT: VaultLocation = { path: '/home/u/.local/share/app/vault', default_path: '/home/u/.local/share/app/vault', is_default: true }
const CHOSEN = '/home/u/Notes'
// The notice line sits right below the buttons.
const NOTICE = '.web-access-actions + .web-access-meta'

function inspection(changes: Partial<VaultInspection> = {}): VaultInspection {
  return {
    path: CHOSEN,
    exists: true,
    writable: true,
    empty: true,
    is_orvane_vault: false,
    note_count: 0,
    same_as_current: false,
    overlaps_current: false,
    ...changes,
  }
}

const kit = useTestKit()
let followers: string[]
let restoreFollowers: (() => void)[]

function follower(name: string) {
  return { stop: async () => void followers.push(`${name} stop`), start: async () => void followers.push(`${name} start`) }
}

function button(name: string): HTMLButtonElement {
  return screen.getByRole('button', { name })
}

function texts(selector: string): string[] {
  return [...document.querySelectorAll(selector)].map((element) => element.textContent ?? '')
}

async function mount(location: VaultLocation = CURRENT) {
  kit.bridge.handle('vault_location_info', () => location)
  render(<VaultSettings />)
  await screen.findByText(location.path)
}

/// Picks CHOSEN in the folder dialog, inspected as `answer`.
async function pick(answer: VaultInspection) {
  kit.bridge.handle('plugin:dialog|open', () => CHOSEN)
  kit.bridge.handle('vault_inspect_path', () => answer)
  fireEvent.click(button('폴더 선택...'))
  await waitFor(() => expect(kit.bridge.calls.some((call) => call.cmd === 'vault_inspect_path')).toBe(true))
  await waitFor(() => expect(document.querySelector(`.vault-target, .web-access-error, ${NOTICE}`)).not.toBeNull())
}

beforeEach(() => {
  followers = []
  restoreFollowers = [vaultWatchControl.provide(follower('watch')), syncControl.provide(follower('sync'))]
})
afterEach(() => {
  cleanup()
  restoreFollowers.forEach((restore) => restore())
})

describe('screening the chosen folder', () => {
  it.each<[string, Partial<VaultInspection>, string | null, string | null, string[]]>([
    ['the current folder, though it also overlaps and is read-only', { same_as_current: true, overlaps_current: true, writable: false },
      '이미 사용 중인 위치입니다.', null, []],
    ['an overlapping read-only folder with files', { overlaps_current: true, writable: false, empty: false },
      null, '현재 저장 폴더와 겹치는 경로는 사용할 수 없습니다.', []],
    ['a read-only empty folder', { writable: false }, null, '선택한 위치에 쓰기 권한이 없습니다.', []],
    ['a folder with other files', { empty: false }, null, '빈 폴더 또는 기존 Orvane Note 저장 폴더만 선택할 수 있습니다.', []],
    ['an empty folder', {}, null, null, ['현재 노트를 이 위치로 이전', '빈 상태로 새로 시작']],
    ['an existing vault', { empty: false, is_orvane_vault: true, note_count: 3 }, null, null, ['이 폴더로 전환']],
  ])('%s', async (_, changes, notice, error, offers) => {
    await mount()
    await pick(inspection(changes))
    expect(kit.bridge.calls.find((call) => call.cmd === 'plugin:dialog|open')!.payload).toEqual({ directory: true, title: '새 저장 폴더 선택' })
    expect(kit.bridge.calls.find((call) => call.cmd === 'vault_inspect_path')!.payload).toEqual({ path: CHOSEN })
    expect(texts(NOTICE)).toEqual(notice ? [notice] : [])
    expect(texts('.web-access-error')).toEqual(error ? [error] : [])
    expect(texts('.vault-target button')).toEqual(offers)
  })

  it('names the note count of an existing vault', async () => {
    await mount()
    await pick(inspection({ empty: false, is_orvane_vault: true, note_count: 3 }))
    expect(texts('.vault-target .vault-path')).toEqual([CHOSEN])
    expect(screen.getByText('기존 Orvane Note 저장 폴더입니다 (노트 3개). 전환하면 현재 노트 목록이 이 폴더의 내용으로 대체됩니다.')).toBeTruthy()
  })

  it('does nothing when the picker is cancelled', async () => {
    await mount()
    kit.bridge.handle('plugin:dialog|open', () => null)
    fireEvent.click(button('폴더 선택...'))
    await waitFor(() => expect(kit.bridge.calls.some((call) => call.cmd === 'plugin:dialog|open')).toBe(true))
    expect(kit.bridge.calls.some((call) => call.cmd === 'vault_inspect_path')).toBe(false)
    expect(document.querySelector('.vault-target, .web-access-error')).toBeNull()
  })

  it('offers the default location only away from it, through the same inspection', async () => {
    await mount()
    expect(screen.queryByRole('button', { name: '기본 위치로 복원' })).toBeNull()
    cleanup()
    await mount({ path: CHOSEN, default_path: CURRENT.path, is_default: false })
    kit.bridge.handle('vault_inspect_path', () => inspection({ path: CURRENT.path, empty: false, is_orvane_vault: true, note_count: 7 }))
    fireEvent.click(button('기본 위치로 복원'))
    await screen.findByRole('button', { name: '이 폴더로 전환' })
    expect(kit.bridge.calls.find((call) => call.cmd === 'vault_inspect_path')!.payload).toEqual({ path: CURRENT.path })
  })

  it.each([
    ['loading the location', 'vault_location_info'],
    ['opening the folder', 'vault_open_folder'],
  ])('shows the shell error of %s', async (_, cmd) => {
    kit.bridge.handle('vault_location_info', () => CURRENT)
    kit.bridge.handle(cmd, () => {
      throw 'vault 루트를 찾을 수 없습니다'
    })
    render(<VaultSettings />)
    if (cmd === 'vault_open_folder') fireEvent.click(await screen.findByRole('button', { name: '저장소 열기' }))
    expect(await screen.findByText('vault 루트를 찾을 수 없습니다')).toBeTruthy()
  })
})

describe('changing the location', () => {
  it('refuses a switch while sync is on but lets a move through', async () => {
    await updateAppSettings({ sync_enabled: '1' })
    await mount()
    await pick(inspection())
    fireEvent.click(button('빈 상태로 새로 시작'))
    expect(await screen.findByText('다른 저장 폴더로 전환하려면 먼저 동기화 탭에서 연결을 해제해주세요.')).toBeTruthy()
    expect(screen.queryByRole('dialog')).toBeNull()
    fireEvent.click(button('현재 노트를 이 위치로 이전'))
    expect((await screen.findByRole('dialog')).textContent).toContain('현재 노트 전체를 아래 위치로 복사한 뒤 사용합니다.')
  })

  it.each<[string, Partial<VaultInspection>, string, string]>([
    ['a switch to a vault', { empty: false, is_orvane_vault: true, note_count: 4 }, '이 폴더로 전환', '아래 폴더의 노트 4개로 전환합니다.'],
    ['a fresh start', {}, '빈 상태로 새로 시작', '아래 위치에서 빈 상태로 새로 시작합니다.'],
  ])('asks before %s and closes on cancel, keeping the target', async (_, changes, offer, line) => {
    await mount()
    await pick(inspection(changes))
    fireEvent.click(button(offer))
    const dialog = await screen.findByRole('dialog')
    expect(dialog.textContent).toContain(line)
    expect(dialog.querySelector('.vault-path')!.textContent).toBe(CHOSEN)
    fireEvent.click(button('취소'))
    expect(screen.queryByRole('dialog')).toBeNull()
    expect(texts('.vault-target .vault-path')).toEqual([CHOSEN])
  })

  it('stops sync and the watch before the change, holds the dialog while it runs', async () => {
    await mount()
    await pick(inspection())
    kit.bridge.handle('vault_change_location', () => {
      followers.push('change')
      return new Promise(() => undefined) // the shell restarts the app instead of answering
    })
    fireEvent.click(button('현재 노트를 이 위치로 이전'))
    fireEvent.click(await screen.findByRole('button', { name: '변경' }))
    expect(await screen.findByText('변경 중... 잠시 후 앱이 다시 시작됩니다.')).toBeTruthy()
    await waitFor(() => expect(followers).toEqual(['sync stop', 'watch stop', 'change']))
    expect(kit.bridge.calls.find((call) => call.cmd === 'vault_change_location')!.payload).toEqual({ path: CHOSEN, mode: 'move' })
    fireEvent.click(document.querySelector('.sync-confirm-overlay')!)
    expect(screen.getByRole('dialog')).toBeTruthy()
  })

  it('starts the watch and sync again when the change fails, and shows why', async () => {
    await mount()
    await pick(inspection())
    kit.bridge.handle('vault_change_location', () => {
      throw 'vault 복사 실패 — 기존 위치를 계속 사용합니다: 복사 실패: No space left on device'
    })
    fireEvent.click(button('현재 노트를 이 위치로 이전'))
    fireEvent.click(await screen.findByRole('button', { name: '변경' }))
    expect(await screen.findByText('vault 복사 실패 — 기존 위치를 계속 사용합니다: 복사 실패: No space left on device')).toBeTruthy()
    expect(followers).toEqual(['sync stop', 'watch stop', 'watch start', 'sync start'])
    expect(screen.queryByRole('dialog')).toBeNull()
    fireEvent.click(button('현재 노트를 이 위치로 이전'))
    expect(await screen.findByRole('button', { name: '변경' })).toBeTruthy()
  })
})
