import { describe, expect, it } from 'vitest'
import { api } from '../../data/api'
import { useTestKit } from '../../data/testing/testKit'
import { createChatItem, findFolderByName, resolveOrCreateFolder } from './chatFolders'

useTestKit()

async function makeFolders(names: string[]): Promise<void> {
  for (const name of names) await api.createProject({ name })
}

describe('findFolderByName', () => {
  it.each([
    ['exact name wins over an earlier partial one', ['AI 메모 보관', 'ai 메모'], 'AI 메모', {}, 'ai 메모'],
    ['trimmed, any case', ['Work Log'], '  work log ', {}, 'Work Log'],
    ['query inside a folder name', ['회의록 2024', '회의'], '의록', {}, '회의록 2024'],
    ['first candidate in folder order', ['프로젝트 A', '프로젝트 B'], '프로젝트', {}, '프로젝트 A'],
    ['query holding a folder\'s whole name', ['일지', '서버'], '서버 폴더', {}, '서버'],
    ['query holding a folder\'s name with a particle', ['서버'], '서버에', {}, '서버'],
    ['first candidate in folder order, either way round', ['서버', '서버 폴더 보관'], '서버 폴더', {}, '서버'],
    ['exact does not fall back to partial', ['회의록'], '회의', { exact: true }, null],
    ['blank query', ['x'], '   ', {}, null],
  ])('%s', async (_, folders, query, options, expected) => {
    await makeFolders(folders)
    const found = await findFolderByName(query, options)
    expect(found?.name ?? null).toBe(expected)
  })
})

describe('resolveOrCreateFolder', () => {
  it('uses "AI 메모" for no name, creates it once and finds it afterwards', async () => {
    const first = await resolveOrCreateFolder(null)
    const second = await resolveOrCreateFolder('  ')
    expect(first).toMatchObject({ name: 'AI 메모', created: true })
    expect(second).toEqual({ ...first, created: false })
    expect((await api.getProjects()).projects.map((folder) => folder.name)).toEqual(['AI 메모'])
  })

  it('reuses a folder of the same name in another letter case', async () => {
    await makeFolders(['ai 메모'])
    expect(await resolveOrCreateFolder(null)).toMatchObject({ name: 'ai 메모', created: false })
  })

  it.each(['서버 폴더', '서버에'])('saves into the existing "서버" for %j instead of a new top-level folder', async (name) => {
    await makeFolders(['서버'])
    expect(await resolveOrCreateFolder(name)).toMatchObject({ name: '서버', created: false })
    expect((await api.getProjects()).projects.map((folder) => folder.name)).toEqual(['서버'])
  })

  it('cuts a 60-character name to 50 for the lookup and the creation', async () => {
    const long = 'ㄱ'.repeat(60)
    const created = await resolveOrCreateFolder(long)
    expect(created.name).toBe('ㄱ'.repeat(50))
    expect(await resolveOrCreateFolder(long)).toMatchObject({ id: created.id, created: false })
  })
})

describe('createChatItem', () => {
  it('cuts the title to 80 characters and the content to 20,000', async () => {
    const folder = await resolveOrCreateFolder(null)
    const item = await createChatItem(folder.id, 'memo', `  ${'t'.repeat(90)} `, 'c'.repeat(20_050))
    const stored = await api.getProjectItem(item.id)
    expect(stored.title).toBe('t'.repeat(80))
    expect(stored.content).toHaveLength(20_000)
    expect(stored.project_id).toBe(folder.id)
  })
})
