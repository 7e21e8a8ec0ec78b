/// A batch read decoded for an import: the texts decoded and the card files parsed, in a form a
/// worker can hand back to the page as it is. The page and the worker run this same code.
import { cutReadAnswer, decodeReadAnswer, type DecodedReadAnswer } from '../readEntriesAnswer'
import type { VaultFile } from '../vaultBridge'
import { parseItemFile, type ItemFrontmatter } from '../vaultFiles'
import { classifyRel } from './fileClass'
import { keepParsedItemFile } from './parsedItemFiles'

/// A parsed card file; its body is the end of its text, so only the length travels.
interface ParsedItem {
  front: ItemFrontmatter
  bodyLength: number
}

export interface DecodedBatch extends DecodedReadAnswer {
  /// By position: the card file parsed, or null for any other file and for one that does not parse
  /// (parsed again when applied, which reports the parser's error).
  items: (ParsedItem | null)[]
}

export function decodeBatch(rels: readonly string[], answer: Uint8Array): DecodedBatch {
  const decoded = decodeReadAnswer(answer)
  const items = cutReadAnswer(rels, answer, decoded).map((file) => {
    if (!file || classifyRel(file.rel) !== 'item') return null
    try {
      const { front, body } = parseItemFile(file.text)
      return { front, bodyLength: body.length }
    } catch {
      return null
    }
  })
  return { ...decoded, items }
}

/// The files of the decoded batch, as `cutReadAnswer` gives them, with their card files kept parsed.
export function decodedBatchFiles(rels: readonly string[], answer: Uint8Array, decoded: DecodedBatch): (VaultFile | null)[] {
  const files = cutReadAnswer(rels, answer, decoded)
  files.forEach((file, position) => {
    const item = decoded.items[position]
    if (file && item) keepParsedItemFile(file, { front: item.front, body: file.text.slice(file.text.length - item.bodyLength) })
  })
  return files
}

/// A request to the worker and its answer: null when decoding failed there, so that the page
/// decodes the batch itself and meets the failure as it would without a worker.
export interface DecodeRequest {
  id: number
  rels: readonly string[]
  answer: Uint8Array
}

export interface DecodeAnswer {
  id: number
  decoded: DecodedBatch | null
}

export function answerDecodeRequest({ id, rels, answer }: DecodeRequest): DecodeAnswer {
  try {
    return { id, decoded: decodeBatch(rels, answer) }
  } catch {
    return { id, decoded: null }
  }
}
