import { describe, expect, it } from 'vitest'
import { api } from '../../../data/api'
import { useTestKit } from '../../../data/testing/testKit'
import { makeToolContext } from '../testing/toolContext'
import { createFolderTool } from './createFolderTool'
import { createNoteTool } from './createNoteTool'

useTestKit()

const folderNames = async () => (await api.getProjects()).projects.map((folder) => folder.name)

describe('create_note', () => {
  it('saves into "AI 메모", creating it the first time and saying so only then', async () => {
    const ctx = makeToolContext()
    const first = await createNoteTool.run({ title: '장보기', content: '우유, 달걀' }, ctx)
    expect(first.content).toBe("'AI 메모' 폴더에 메모 '장보기'을(를) 저장했어요. 폴더가 없어서 새로 만들었어요.")
    expect(first.terminal).toBe(true)
    const second = await createNoteTool.run({ title: '할 일', content: '- [ ] 전화하기', kind: 'todo' }, ctx)
    expect(second.content).toBe("'AI 메모' 폴더에 할일 '할 일'을(를) 저장했어요.")
    expect(await folderNames()).toEqual(['AI 메모'])
    expect(ctx.progress).toEqual(['메모 저장 중', '메모 저장 중'])
    expect(ctx.dataChanges).toBe(2)

    const [folder] = (await api.getProjects()).projects
    const { items } = await api.getProjectItems(folder.id)
    expect(items.map((item) => [item.kind, item.title, item.content])).toEqual([
      ['memo', '장보기', '우유, 달걀'],
      ['todo', '할 일', '- [ ] 전화하기'],
    ])
    expect(first.card).toEqual({ kind: 'created', data: { folders: [{ id: folder.id, name: 'AI 메모' }], items: [expect.objectContaining({ title: '장보기', project_name: 'AI 메모' })] } })
    expect(second.card).toMatchObject({ kind: 'created', data: { folders: [] } })
  })

  it('titles a note without a title by the first 30 characters of its content', async () => {
    const content = '월요일 회의에서 정한 출시 일정과 담당자 목록을 정리한 메모입니다'
    const result = await createNoteTool.run({ title: ' ', content, folder: '회의록' }, makeToolContext())
    const item = result.card?.kind === 'created' ? result.card.data.items[0] : null
    expect(item?.title).toBe(content.slice(0, 30))
    expect(await folderNames()).toEqual(['회의록'])
  })

  it('saves nothing without content and asks the model to ask', async () => {
    const ctx = makeToolContext()
    expect(await createNoteTool.run({ title: '빈 메모', content: '  ' }, ctx)).toEqual({ content: '본문이 비어 있어 저장하지 않았다. 어떤 내용을 저장할지 사용자에게 짧게 되물어라.' })
    expect(ctx.dataChanges).toBe(0)
    expect(await folderNames()).toEqual([])
  })
})

describe('create_folder', () => {
  it('reports a folder of the same name in other letter case and creates nothing', async () => {
    const existing = await api.createProject({ name: 'Reading List' })
    const ctx = makeToolContext()
    expect(await createFolderTool.run({ name: 'reading list' }, ctx)).toEqual({
      content: "'reading list' 폴더가 이미 있어요.",
      terminal: true,
      card: { kind: 'created', data: { folders: [{ id: existing.id, name: 'Reading List', existed: true }], items: [] } },
    })
    expect(ctx.dataChanges).toBe(0)
    expect(await folderNames()).toEqual(['Reading List'])
  })

  it('creates a new folder, its name cut to 50 characters, and tells the workspace', async () => {
    const ctx = makeToolContext()
    const name = '가'.repeat(60)
    const result = await createFolderTool.run({ name }, ctx)
    expect(result.content).toBe(`'${'가'.repeat(50)}' 폴더를 만들었어요.`)
    expect(ctx.progress).toEqual([`'${'가'.repeat(50)}' 폴더 생성 중`])
    expect(ctx.dataChanges).toBe(1)
    expect(await folderNames()).toEqual(['가'.repeat(50)])
  })

  it('asks for a name when none was given', async () => {
    expect((await createFolderTool.run({ name: '' }, makeToolContext())).content).toBe(
      '폴더 이름이 비어 있어 만들지 않았다. "회의록 폴더 만들어줘"처럼 이름을 알려 달라고 사용자에게 되물어라.',
    )
  })
})
