import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeLlmServer, type FakeLlmServer } from '@fakes/fakeLlmServer'
import { api } from '../../data/api'
import { getDb } from '../../data/db'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { hasBuiltinAi } from '../../integrations/company/builtinAi'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'
import { connectEmbeddings } from './connectEmbeddings'
import { EmbeddingError } from './embeddingClient'
import { queueItemReindex, searchItemsSemantic, syncItemIndex } from './embeddingsIndex'
import { chunkText, itemDocument } from './itemDocument'
import { forgetCardVectors } from './vectorStore'

const kit = useTestKit()
let fake: FakeLlmServer

// Unit vectors whose cosine with "alpha" is the number in the key's name.
const at = (cos: number) => [cos, Math.sqrt(1 - cos * cos), 0, 0]

beforeEach(async () => {
  forgetCardVectors()
  fake = await startFakeLlmServer()
  fake.vectors = [['alpha', [1, 0, 0, 0]], ['beta', [0, 0, 1, 0]], ['q-0.45', at(0.45)], ['q-0.4499', at(0.4499)], ['q-beta', [0, 0, 1, 0]], ['q-mix', [0.8, 0, 0.6, 0]]]
  installFakeHttp(kit.bridge, { 'https://api.openai.com': fake.server.origin })
  await updateAppSettings({ task_openai_api_key: 'sk-embed' })
  const db = kit.sql.database()
  db.exec("INSERT INTO projects (id, uid, name) VALUES (1, 'aaaaaaaaaaaaaaa1', '연구'), (2, 'aaaaaaaaaaaaaaa2', '개인')")
  db.exec(`INSERT INTO project_items (id, project_id, uid, kind, title, content) VALUES
    (1, 1, 'bbbbbbbbbbbbbbb1', 'memo', '알파 노트', 'alpha 내용'),
    (2, 2, 'bbbbbbbbbbbbbbb2', 'todo', '베타', '- [ ] beta 확인'),
    (3, 1, 'bbbbbbbbbbbbbbb3', 'memo', '', '')`)
})
afterEach(async () => {
  vi.useRealTimers()
  await fake.close()
})

const inputsSent = () => fake.embeddings.flatMap((request) => request.body.input as string[])
const indexRows = async () =>
  (await getDb()).select<{ item_id: number; content_hash: string; chunk_count: number }>('SELECT item_id, content_hash, chunk_count FROM item_rag_index ORDER BY item_id')
const embeddingRows = async (id: number) => (await getDb()).select('SELECT chunk_idx FROM item_embeddings WHERE item_id = ?', [id])

describe('chunkText', () => {
  it.each([
    ['empty', '   ', []],
    ['exactly 1,000 characters', 'a'.repeat(1000), [[0, 1000]]],
    ['1,001 characters', 'a'.repeat(1001), [[0, 1000], [800, 1001]]],
    ['2,600 characters', 'a'.repeat(2600), [[0, 1000], [800, 1800], [1600, 2600]]],
  ])('%s', (_name, text, spans) => {
    const numbered = [...text.trim()].map((_, i) => String.fromCharCode(0x4e00 + (i % 5000))).join('')
    const source = text.trim() ? numbered : text
    expect(chunkText(source)).toEqual((spans as number[][]).map(([start, end]) => numbered.slice(start, end)))
  })
})

describe('searchItemsSemantic', () => {
  it.each([
    ['q-0.45', [{ id: 1, score: 0.45 }]],
    ['q-0.4499', []],
  ])('keeps a best chunk of at least 0.45 after rounding (%s)', async (query, expected) => {
    const hits = await searchItemsSemantic(query)
    expect(hits.map(({ id, score }) => ({ id, score }))).toEqual(expected)
  })

  it('answers full rows, best first, and sends the model, size, key and batches of ten', async () => {
    const db = kit.sql.database()
    db.prepare('UPDATE project_items SET content = ? WHERE id = 1').run('alpha '.repeat(1700).trim())
    const hits = await searchItemsSemantic('q-mix', 5)
    expect(hits.map((hit) => [hit.id, hit.title, hit.project_name, hit.kind])).toEqual([[1, '알파 노트', '연구', 'memo'], [2, '베타', '개인', 'todo']])
    expect(hits.map((hit) => hit.score)).toEqual([0.8, 0.6])
    expect(hits[0]).toMatchObject({ content: expect.stringContaining('alpha'), hidden: false, created_at: expect.any(String) })
    // Card 1 has 13 chunks (two requests), cards 2 and 3 one each, then the query.
    expect(fake.embeddings.map((request) => (request.body.input as string[]).length)).toEqual([10, 3, 1, 1, 1])
    expect(fake.embeddings[0].body).toMatchObject({ model: 'text-embedding-3-large', dimensions: 3072 })
    expect(fake.embeddings[0].headers.authorization).toBe('Bearer sk-embed')
    expect(inputsSent()).toContain('[연구]')
    expect(await indexRows()).toEqual([
      { item_id: 1, content_hash: expect.stringMatching(/^[0-9a-f]{64}$/), chunk_count: 13 },
      { item_id: 2, content_hash: expect.any(String), chunk_count: 1 },
      { item_id: 3, content_hash: expect.any(String), chunk_count: 1 },
    ])
  })

  it('embeds only changed cards again, and a renamed folder changes all of its cards', async () => {
    await syncItemIndex()
    fake.embeddings.length = 0
    await searchItemsSemantic('q-0.45')
    expect(inputsSent()).toEqual(['q-0.45'])

    fake.embeddings.length = 0
    kit.sql.database().exec("UPDATE projects SET name = '연구실' WHERE id = 1")
    await syncItemIndex()
    expect(inputsSent().sort()).toEqual([itemDocument({ id: 3, title: '', content: '', project_name: '연구실' }), '[연구실] 알파 노트\nalpha 내용'].sort())
  })

  it('keeps the old hash when embedding fails, so the next pass embeds the card again', async () => {
    await syncItemIndex()
    const before = await indexRows()
    kit.sql.database().exec("UPDATE project_items SET content = 'beta 바뀜' WHERE id = 1")
    fake.fault = 'server-error'
    await expect(syncItemIndex()).rejects.toThrow(new EmbeddingError('OpenAI API error: 500'))
    expect(await indexRows()).toEqual(before)
    expect(await embeddingRows(1)).toEqual([])

    fake.fault = null
    const hits = await searchItemsSemantic('q-beta')
    expect(hits.map((hit) => hit.id).sort()).toEqual([1, 2])
    expect((await indexRows())[0].content_hash).not.toBe(before[0].content_hash)
  })

  it('drops the entries of deleted cards', async () => {
    await syncItemIndex()
    kit.sql.database().exec('DELETE FROM project_items WHERE id = 1')
    expect(await searchItemsSemantic('q-0.45')).toEqual([])
    expect((await indexRows()).map((row) => row.item_id)).toEqual([2, 3])
    expect(await embeddingRows(1)).toEqual([])
  })

  it('reads the stored vectors once and keeps later searches in memory', async () => {
    await syncItemIndex()
    forgetCardVectors()
    const vectorReads = () => kit.bridge.calls.filter((call) => JSON.stringify(call.payload).includes('embedding FROM item_embeddings')).length
    await searchItemsSemantic('q-0.45')
    const cold = vectorReads()
    kit.sql.database().exec("UPDATE project_items SET content = 'beta 이제' WHERE id = 1")
    expect((await searchItemsSemantic('q-beta')).map((hit) => hit.id).sort()).toEqual([1, 2])
    expect((await searchItemsSemantic('q-0.45')).map((hit) => hit.id)).toEqual([])
    expect(cold).toBeGreaterThan(0)
    expect(vectorReads()).toBe(cold)
  })

  it('refuses without a key, pointing to the built-in AI where this build offers it', async () => {
    await updateAppSettings({ task_openai_api_key: '' })
    const message = hasBuiltinAi()
      ? 'AI 기능이 비활성 상태입니다. 설정(⚙) > AI 설정에서 활성화하거나 OpenAI API 키를 입력하세요.'
      : 'OpenAI API 키가 설정되지 않았습니다. 설정(⚙)에서 입력하세요.'
    await expect(searchItemsSemantic('q-0.45')).rejects.toThrow(new EmbeddingError(message))
    expect(fake.embeddings).toEqual([])
  })
})

describe('queueItemReindex', () => {
  it('re-indexes a card once, 1.5 s after the last of ten edits', async () => {
    await syncItemIndex()
    fake.embeddings.length = 0
    kit.sql.database().exec("UPDATE project_items SET title = '알파 수정' WHERE id = 1")
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    for (let edit = 0; edit < 10; edit++) {
      queueItemReindex(1)
      vi.advanceTimersByTime(1000)
    }
    vi.advanceTimersByTime(499)
    expect(fake.embeddings).toEqual([])
    vi.advanceTimersByTime(1)
    vi.useRealTimers()
    await vi.waitFor(() => expect(inputsSent()).toEqual(['[연구] 알파 수정\nalpha 내용']), { timeout: WAIT_LIMIT_MS })
  })

  it('logs a failure and goes on with the next card', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    await updateAppSettings({ task_openai_api_key: '' })
    queueItemReindex(1)
    queueItemReindex(2)
    await vi.waitFor(() => expect(warn).toHaveBeenCalledTimes(2), { timeout: WAIT_LIMIT_MS })
    expect(warn.mock.calls[0][0]).toBe('[rag] 닫힘 재임베딩 실패 (다음 검색 때 보정):')
    warn.mockRestore()
  })
})

describe('the facade', () => {
  it("finds cards by meaning in the \"rag\" mode once the index is connected", async () => {
    const restore = connectEmbeddings()
    try {
      const result = await api.searchProjectItems({ query: 'q-0.45', mode: 'rag' })
      expect(result.semantic_items.map((item) => [item.title, item.score])).toEqual([['알파 노트', 0.45]])
    } finally {
      restore()
    }
  })
})
