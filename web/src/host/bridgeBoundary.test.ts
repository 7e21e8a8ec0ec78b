import { readdirSync, readFileSync, statSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'

const HOST = path.dirname(fileURLToPath(import.meta.url))
const SRC = path.dirname(HOST)
// Where the `@fakes` alias of the test build points.
const FAKES = path.resolve(SRC, '../../fakes')

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(folder, entry.name)
    if (entry.isDirectory()) return sourceFiles(full)
    return /\.tsx?$/.test(entry.name) ? [full] : []
  })
}

// The lowest layer: everyone reaches the shell through host/, and host/ depends on nothing above it.
it('only host/ touches the bridge global, and host/ imports nothing from the other layers', () => {
  const offenders: string[] = []
  for (const file of sourceFiles(SRC)) {
    const name = path.relative(SRC, file)
    const text = readFileSync(file, 'utf8')
    const inHost = file.startsWith(HOST + path.sep)
    if (!inHost && text.includes('__ORVANE__')) offenders.push(`${name} touches the bridge global`)
    if (!inHost) continue
    for (const [, specifier] of text.matchAll(/from '(\.[^']*)'/g)) {
      if (!path.resolve(path.dirname(file), specifier).startsWith(HOST + path.sep)) offenders.push(`${name} imports ${specifier}`)
    }
  }
  expect(offenders).toEqual([])
})

// The page's layers, lowest first: the clients of outside services sit on the data core, the AI on both,
// the speech and update sessions on the AI; every screen is in ui/, whose shared pieces (ui/kit) sit below
// its features; the phone screens frame the workspace's views. A new top-level folder must take its place here.
const LAYERS = ['host', 'data', 'integrations', 'ai', ['voice', 'update'], 'kit', 'ui', 'mobile', 'app'] as const

type Layer = Exclude<(typeof LAYERS)[number], readonly string[]> | 'voice' | 'update' | 'entry'

/// Each layer may import those of lower rank; layers of one rank (voice and update) not each other.
const RANK = new Map<Layer, number>(LAYERS.flatMap((step, rank) => (typeof step === 'string' ? [step] : step).map((layer) => [layer, rank] as const)))

function mayImport(from: Layer, to: Layer): boolean {
  if (from === 'entry') return to === 'app' || to === 'ui'
  const target = RANK.get(to)
  return to === from || (target !== undefined && target < RANK.get(from)!)
}

/// The layer of a file or folder under src/, or null for a folder with no place in the table.
function layerOf(target: string): Layer | null {
  const parts = path.relative(SRC, target).split(path.sep)
  if (parts.length === 1 && !statSync(target, { throwIfNoEntry: false })?.isDirectory()) return 'entry'
  if (parts[0] === 'ui' && parts[1] === 'kit') return 'kit'
  return [...RANK.keys()].find((layer) => layer === parts[0]) ?? null
}

/// Test code: the tests and the helpers in testing/ folders, the only modules that may reach the fake
/// servers outside src/.
function isTestCode(file: string): boolean {
  return /\.test\.tsx?$/.test(file) || path.relative(SRC, file).split(path.sep).includes('testing')
}

/// The relative imports of the file's text, and those of the shared fake servers (`@fakes`).
function importsOf(file: string): string[] {
  return [...readFileSync(file, 'utf8').matchAll(/(?:from|import)\s*\(?\s*'((?:\.|@fakes\b)[^']*)'/g)].map(([, specifier]) => specifier)
}

/// One line for each import of the file that goes up or sideways out of its layer, or, from product
/// code, out of src/.
function layerOffences(file: string, specifiers: string[]): string[] {
  const name = path.relative(SRC, file)
  const from = layerOf(file)
  if (from === null) return [`${name} is in a folder with no layer`]
  return specifiers.flatMap((specifier) => {
    const target = specifier.startsWith('@fakes') ? FAKES : path.resolve(path.dirname(file), specifier)
    if (!target.startsWith(SRC + path.sep)) return isTestCode(file) ? [] : [`${name} (${from}) imports ${specifier} (outside src)`]
    const to = layerOf(target)
    return to !== null && mayImport(from, to) ? [] : [`${name} (${from}) imports ${specifier} (${to})`]
  })
}

describe('import layers', () => {
  it('every module, tests included, imports only from its own layer and the ones below', () => {
    const files = sourceFiles(SRC)
    expect(files.length).toBeGreaterThan(100)
    expect(files.flatMap((file) => layerOffences(file, importsOf(file)))).toEqual([])
  })

  it.each([
    ['ui/board/BoardView.tsx', '../../app/boot', 'ui/board/BoardView.tsx (ui) imports ../../app/boot (app)'],
    ['data/api.ts', '../ui/board/BoardView', 'data/api.ts (data) imports ../ui/board/BoardView (ui)'],
    ['data/api.ts', '../integrations/google/googleAuth', 'data/api.ts (data) imports ../integrations/google/googleAuth (integrations)'],
    ['integrations/notion/notionImport.ts', '../../ai/llmClient', 'integrations/notion/notionImport.ts (integrations) imports ../../ai/llmClient (ai)'],
    ['ai/llmClient.ts', '../voice/sttConfig', 'ai/llmClient.ts (ai) imports ../voice/sttConfig (voice)'],
    ['voice/sttConfig.ts', '../update/updateCommands', 'voice/sttConfig.ts (voice) imports ../update/updateCommands (update)'],
    ['update/updateProgress.ts', '../ui/kit/useSavedFlag', 'update/updateProgress.ts (update) imports ../ui/kit/useSavedFlag (kit)'],
    ['voice/useVoiceMemo.ts', '../ui/settings/SttSettings', 'voice/useVoiceMemo.ts (voice) imports ../ui/settings/SttSettings (ui)'],
    ['ui/kit/useSavedFlag.ts', '../settings/SettingsPage', 'ui/kit/useSavedFlag.ts (kit) imports ../settings/SettingsPage (ui)'],
    ['host/http.ts', '../data/api', 'host/http.ts (host) imports ../data/api (data)'],
    ['ui/home/HomeDashboard.tsx', '../../mobile/MobileHeader', 'ui/home/HomeDashboard.tsx (ui) imports ../../mobile/MobileHeader (mobile)'],
    ['ui/board/BoardView.tsx', '@fakes/fakeCompany', 'ui/board/BoardView.tsx (ui) imports @fakes/fakeCompany (outside src)'],
    ['data/api.ts', '../../../shell/config/migrations', 'data/api.ts (data) imports ../../../shell/config/migrations (outside src)'],
    ['ui/board/BoardView.tsx', '../../scratch/notes', 'ui/board/BoardView.tsx (ui) imports ../../scratch/notes (null)'],
  ])('%s importing %s is refused', (file, specifier, offence) => {
    expect(layerOffences(path.join(SRC, file), [specifier])).toEqual([offence])
  })

  it.each([
    ['app/boot.tsx', '../ui/workspace/TaskView'],
    ['mobile/HomeScreen.tsx', '../ui/home/HomeDashboard'],
    ['app/App.tsx', '../mobile/MobileApp'],
    ['ui/settings/UpdateSettings.tsx', '../kit/useSavedFlag'],
    ['ai/chat/tools/listEmailsTool.ts', '../../../integrations/google/gmailApi'],
    ['voice/sttConfig.ts', '../ai/builtin/builtinAi'],
    ['integrations/vaz/vazPortal.ts', '../../data/htmlCharset'],
    ['ui/kit/useSavedFlag.ts', '../../data/settings/settingsStore'],
    ['integrations/holidays.ts', '../host/appFetch'],
    ['data/runtime.ts', '../host'],
    ['main.tsx', './app/boot'],
    ['ui/board/BoardView.test.tsx', '@fakes/fakeCompany'],
    ['ui/testing/shareFixture.ts', '@fakes/fakeShareServer'],
  ])('%s may import %s', (file, specifier) => {
    expect(layerOffences(path.join(SRC, file), [specifier])).toEqual([])
  })
})
