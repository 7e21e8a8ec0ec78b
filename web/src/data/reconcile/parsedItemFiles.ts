/// Card files parsed once per read file: the import asks for the uids a file names before it plans
/// the file, and a batch may come parsed off the main thread.
import type { VaultFile } from '../vaultBridge'
import { parseItemFile } from '../vaultFiles'

export type ParsedItemFile = ReturnType<typeof parseItemFile>

const parsedFiles = new WeakMap<VaultFile, ParsedItemFile>()

/// The file's front matter and body; throws the parser's error for a file that does not parse.
export function parsedItemFile(file: VaultFile): ParsedItemFile {
  let parsed = parsedFiles.get(file)
  if (!parsed) {
    parsed = parseItemFile(file.text)
    parsedFiles.set(file, parsed)
  }
  return parsed
}

/// Keeps what `parseItemFile` gave for the file's text elsewhere.
export function keepParsedItemFile(file: VaultFile, parsed: ParsedItemFile): void {
  parsedFiles.set(file, parsed)
}
