// The chat's bookkeeping while a 2,000-chunk answer streams into a full store (30 conversations of 50
// messages) in Chromium: local-storage saves and the work per chunk (timeline update, save request and
// any save), beside the same stream saved on every chunk as the reference, in the same run.
import { openBundlePage } from './support/pageBundle.mjs'

const CHUNKS = 2000

const { browser, page } = await openBundlePage(`
  export { appendTimelineText } from './src/ai/chat/timeline'
  export { withActiveConversation, writeStore } from './src/ai/chat/conversationStore'
  export { createStoreSaver } from './src/ai/chat/storeSaver'
`, 'chat')

const figures = await page.evaluate(async (chunks) => {
  const chat = window.chat
  const message = (index) =>
    index % 2 === 0
      ? { role: 'user', content: `질문 ${index}: 지난주 회의에서 정한 배포 일정과 담당자를 알려줘` }
      : { role: 'assistant', content: '답변 '.repeat(60), timeline: [{ type: 'text', id: 'step-0', content: '답변 '.repeat(60), phase: 'answer' }] }
  const fullStore = () => ({
    activeId: 'c0',
    conversations: Array.from({ length: 30 }, (_, c) => ({
      id: `c${c}`, title: `대화 ${c}`, updatedAt: 1000 - c, attachments: [],
      messages: Array.from({ length: 50 }, (_, m) => message(m)),
    })),
  })
  // The bundle page has no origin and so no local storage; a map stands in (the store's JSON is the cost).
  const memoryStorage = () => {
    const data = new Map()
    return { getItem: (key) => data.get(key) ?? null, setItem: (key, value) => data.set(key, String(value)), removeItem: (key) => data.delete(key) }
  }
  const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0))

  // Streams the answer; `save` receives the active conversation after every chunk.
  const stream = async (makeSave) => {
    const storage = memoryStorage()
    let store = fullStore()
    let saves = 0
    const save = makeSave((active) => {
      saves++
      store = chat.writeStore(chat.withActiveConversation(store, active, Date.now()), storage).store
    })
    const base = store.conversations[0].messages.slice(0, 48)
    let answer = { role: 'assistant', content: '', timeline: [] }
    const times = []
    for (let n = 0; n < chunks; n++) {
      const started = performance.now()
      const chunk = `조각${n} `
      answer = { ...answer, content: answer.content + chunk, timeline: chat.appendTimelineText(answer.timeline, 'step-0', chunk) }
      save.request({ id: 'c0', messages: [...base, { role: 'user', content: '질문' }, answer], attachments: [] })
      times.push(performance.now() - started)
      await nextTask()
    }
    save.flush()
    times.sort((a, b) => a - b)
    const mean = times.reduce((sum, time) => sum + time, 0) / times.length
    return { saves, mean, p99: times[Math.floor(times.length * 0.99)] }
  }
  const throttled = await stream((write) => chat.createStoreSaver(write))
  const everyChunk = await stream((write) => ({ request: write, flush: () => undefined }))
  return { throttled, everyChunk, bytes: JSON.stringify(fullStore()).length }
}, CHUNKS)
await browser.close()

const ms = (value) => value.toFixed(3)
console.log(`chat_store_bytes: ${figures.bytes} bytes`)
console.log(`chat_stream_saves: ${figures.throttled.saves} saves (reference: saving every chunk ${figures.everyChunk.saves})`)
console.log(`chat_stream_chunk_mean: ${ms(figures.throttled.mean)} ms (reference: saving every chunk ${ms(figures.everyChunk.mean)} ms)`)
console.log(`chat_stream_chunk_p99: ${ms(figures.throttled.p99)} ms (reference: saving every chunk ${ms(figures.everyChunk.p99)} ms)`)
