import { readdirSync, readFileSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { expect, it } from 'vitest'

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
