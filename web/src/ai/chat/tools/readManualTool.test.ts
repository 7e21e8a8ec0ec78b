import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { startFakeLlmServer } from '@fakes/fakeLlmServer'
import { updateAppSettings } from '../../../data/settings/settingsStore'
import { useTestKit } from '../../../data/testing/testKit'
import { installFakeHttp } from '../../../host/testing/fakeHttp'
import { chatAppServices, type ManualSectionHit } from '../appServices'
import { makeToolContext } from '../testing/toolContext'
import { readManualTool } from './readManualTool'

const kit = useTestKit()

const SYNC: ManualSectionHit = { chapterNo: 6, chapterTitle: '동기화', sectionName: '동기화 켜기', text: '설정 > 데이터 동기화에서 켠다' }
const SHARE: ManualSectionHit = { chapterNo: 9, chapterTitle: '공유', sectionName: '', text: '공유 메모' }
const searched: string[] = []
const excerpts: { chapters: readonly number[]; sections: readonly string[] }[] = []
let hits: ManualSectionHit[] = []
let restore: () => void = () => undefined

beforeEach(() => {
  searched.length = 0
  excerpts.length = 0
  restore = chatAppServices.provide({
    ...chatAppServices.current,
    searchManual: (topic) => (searched.push(topic), hits),
    manualContext: (chapters, sections) => (excerpts.push({ chapters, sections }), '[앱 도움말 발췌]'),
    manualCatalog: () => '1. 시작하기 — 개요',
    helpEntry: '헤더의 책 아이콘(F1)으로 여는 도움말 페이지',
  })
})
afterEach(() => restore())

describe('read_manual', () => {
  it('reads the given chapters first, then those found, without repeats, with the found sections', async () => {
    hits = [SYNC, SHARE, { ...SYNC, sectionName: '충돌' }]
    const ctx = makeToolContext('도움말에서 동기화 설명 찾아줘')
    const result = await readManualTool.run({ topic: '동기화', chapters: [9, '3', 'x'], sections: [' 기기 추가 ', ''] }, ctx)
    expect(result).toEqual({ grounded: true, content: '[앱 도움말 발췌]' })
    expect(ctx.progress).toEqual(['도움말 찾는 중'])
    expect(searched).toEqual(['동기화'])
    expect(excerpts).toEqual([{ chapters: [9, 3, 6], sections: ['기기 추가', '동기화 켜기', '충돌'] }])
  })

  it('searches the user’s message without a topic and shows the catalogue when nothing fits', async () => {
    hits = []
    const result = await readManualTool.run({}, makeToolContext(' 이 앱 단축키 '))
    expect(searched).toEqual(['이 앱 단축키'])
    expect(result.grounded).toBe(true)
    expect(result.content.split('\n')).toEqual([
      '[앱 도움말 검색 결과 없음]',
      '도움말에서 관련 내용을 찾지 못했다. 없는 기능이나 단축키를 지어내지 마라. 아래 목록에 맞는 장이 있으면 chapters를 넣어 read_manual을 다시 호출하고, 없으면 헤더의 책 아이콘(F1)으로 여는 도움말 페이지를 안내하라.',
      '도움말 전체 장 목록:',
      '1. 시작하기 — 개요',
    ])
  })

  it('offers the chapter catalogue in its description', () => {
    expect(readManualTool.description).toContain('도움말 장 목록:\n1. 시작하기 — 개요')
  })

  it.each([
    ['drops the sections the judge calls unrelated', '{"judgments":[{"id":0,"relevant":true},{"id":1,"relevant":false}]}', [6]],
    ['keeps every section when the judge would drop them all', '{"judgments":[{"id":0,"relevant":false},{"id":1,"relevant":false}]}', [6, 9]],
  ])('%s', async (_, judgment, chapters) => {
    const llm = await startFakeLlmServer()
    try {
      installFakeHttp(kit.bridge)
      await updateAppSettings({ ai_util_api_url: llm.address, ai_util_model: 'fake/small' })
      llm.script({ systemPrefix: '너는 메모 검색 결과의 관련성을' }, { content: judgment })
      hits = [SYNC, SHARE]
      await readManualTool.run({ topic: '동기화 켜기' }, makeToolContext())
      expect(excerpts.map((excerpt) => excerpt.chapters)).toEqual([chapters])
      expect(llm.chats.at(-1)!.body.messages[1].content).toContain('(id: 1) 제목: 공유 > (장 전체)')
    } finally {
      await llm.close()
    }
  })
})
