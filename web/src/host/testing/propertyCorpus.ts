/// The saved inputs of a property test: every file of web/corpus/<reader>/, replayed by each test
/// run before the generated ones. An input that once found a fault is added here. Not for the page bundle.
import { readdirSync, readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'

const CORPUS_ROOT = fileURLToPath(new URL('../../../corpus/', import.meta.url))

export interface CorpusInput {
  name: string
  bytes: Uint8Array<ArrayBuffer>
  /// The bytes as UTF-8 text.
  text: string
}

export function corpusInputs(reader: string): CorpusInput[] {
  const folder = `${CORPUS_ROOT}${reader}/`
  return readdirSync(folder)
    .sort()
    .map((name) => {
      const bytes = new Uint8Array(readFileSync(folder + name))
      return { name, bytes, text: new TextDecoder().decode(bytes) }
    })
}
