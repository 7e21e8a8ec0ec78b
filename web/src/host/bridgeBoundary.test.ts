import { readdirSync, readFileSync, statSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'

const HOST = path.dirname(fileURLToPath(import.meta.url))
const SRC = path.dirname(HOST)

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

// The page's layers, lowest first. Small shared pieces of the views (ui/kit) sit below the features,
// which bring views of their own; the phone screens frame the workspace's views; a new top-level
// folder must take its place here.
type Layer = 'host' | 'data' | 'kit' | 'features' | 'ui' | 'mobile' | 'app' | 'entry'

const ALLOWED_IMPORTS: Record<Layer, Layer[]> = {
  host: [],
  data: ['host'],
  kit: ['host', 'data'],
  features: ['host', 'data', 'kit'],
  ui: ['host', 'data', 'kit', 'features'],
  mobile: ['host', 'data', 'kit', 'features', 'ui'],
  app: ['host', 'data', 'kit', 'features', 'ui', 'mobile'],
  entry: ['app', 'ui'],
}

const FEATURES = ['ai', 'integrations', 'update', 'voice']

/// The layer of a file or folder under src/, or null for a folder with no place in the table.
function layerOf(target: string): Layer | null {
  const parts = path.relative(SRC, target).split(path.sep)
  if (parts.length === 1 && !statSync(target, { throwIfNoEntry: false })?.isDirectory()) return 'entry'
  if (parts[0] === 'ui' && parts[1] === 'kit') return 'kit'
  if (FEATURES.includes(parts[0])) return 'features'
  return (['host', 'data', 'ui', 'mobile', 'app'] as const).find((layer) => layer === parts[0]) ?? null
}

/// The relative imports of the file's text.
function importsOf(file: string): string[] {
  return [...readFileSync(file, 'utf8').matchAll(/(?:from|import)\s*\(?\s*'(\.[^']*)'/g)].map(([, specifier]) => specifier)
}

/// One line for each import of the file that goes up or sideways out of its layer; imports that leave
/// src/ (the end-to-end fakes) are not the layers' business.
function layerOffences(file: string, specifiers: string[]): string[] {
  const name = path.relative(SRC, file)
  const from = layerOf(file)
  if (from === null) return [`${name} is in a folder with no layer`]
  return specifiers.flatMap((specifier) => {
    const target = path.resolve(path.dirname(file), specifier)
    if (!target.startsWith(SRC + path.sep)) return []
    const to = layerOf(target)
    return to === from || (to !== null && ALLOWED_IMPORTS[from].includes(to)) ? [] : [`${name} (${from}) imports ${specifier} (${to})`]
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
    ['update/UpdateSettings.tsx', '../ui/settings/SettingsPage', 'update/UpdateSettings.tsx (features) imports ../ui/settings/SettingsPage (ui)'],
    ['ui/kit/useSavedFlag.ts', '../../ai/llmClient', 'ui/kit/useSavedFlag.ts (kit) imports ../../ai/llmClient (features)'],
    ['host/http.ts', '../data/api', 'host/http.ts (host) imports ../data/api (data)'],
    ['ui/home/HomeDashboard.tsx', '../../mobile/MobileHeader', 'ui/home/HomeDashboard.tsx (ui) imports ../../mobile/MobileHeader (mobile)'],
    ['ui/board/BoardView.tsx', '../../e2e/fakes', 'ui/board/BoardView.tsx (ui) imports ../../e2e/fakes (null)'],
  ])('%s importing %s is refused', (file, specifier, offence) => {
    expect(layerOffences(path.join(SRC, file), [specifier])).toEqual([offence])
  })

  it.each([
    ['app/boot.tsx', '../ui/workspace/TaskView'],
    ['mobile/HomeScreen.tsx', '../ui/home/HomeDashboard'],
    ['app/App.tsx', '../mobile/MobileApp'],
    ['update/UpdateSettings.tsx', '../ui/kit/useSavedFlag'],
    ['integrations/holidays.ts', '../host/appFetch'],
    ['data/runtime.ts', '../host'],
    ['main.tsx', './app/boot'],
  ])('%s may import %s', (file, specifier) => {
    expect(layerOffences(path.join(SRC, file), [specifier])).toEqual([])
  })
})
