/// A folder's AI profile and the summary file that stores it: cleaning the model's answer into a
/// valid profile, and reading both file versions.

export const PURPOSE_MAX_CHARS = 300
export const CATEGORY_MAX_CHARS = 80
export const DATA_TYPE_MAX_ITEMS = 8
export const TOPIC_MAX_ITEMS = 12
export const PLACEMENT_HINT_MAX_ITEMS = 8
export const LIST_ITEM_MAX_CHARS = 120
export const SUMMARY_MIN_ITEMS = 3
export const SUMMARY_MAX_ITEMS = 5
export const SUMMARY_ITEM_MAX_CHARS = 240

export interface FolderProfile {
  purpose: string
  category: string
  data_types: string[]
  topics: string[]
  placement_hints: string[]
  summary: string[]
}

export interface FolderSummaryFileV2 {
  v: 2
  project: string
  name: string
  path: string
  updated: string
  source_hash: string
  workspace_hash: string
  profile: FolderProfile
}

export interface FolderSummaryFileV1 {
  v: 1
  project: string
  name: string
  content_hash: string
  summary: string
}

export type FolderSummaryFile = FolderSummaryFileV2 | FolderSummaryFileV1

const collapse = (value: string) => value.replace(/\s+/g, ' ').trim()

function cleanText(value: unknown, max: number): string {
  return typeof value === 'string' || typeof value === 'number' ? collapse(String(value)).slice(0, max).trim() : ''
}

function cleanList(values: unknown[], maxItems: number, maxChars: number): string[] {
  const seen = new Set<string>()
  const out: string[] = []
  for (const value of values) {
    const entry = cleanText(value, maxChars)
    const key = entry.toLowerCase()
    if (!entry || seen.has(key)) continue
    seen.add(key)
    out.push(entry)
    if (out.length >= maxItems) break
  }
  return out
}

const asList = (value: unknown): unknown[] => (Array.isArray(value) ? value : [])

function summaryEntries(value: unknown): unknown[] {
  if (Array.isArray(value)) return value
  if (typeof value !== 'string') return []
  return value.split(/\r?\n/).map((line) => line.replace(/^\s*[-*]\s*/, ''))
}

/// The answer cleaned into a profile, or null when too little of it is usable.
export function normalizeFolderProfile(answer: unknown): FolderProfile | null {
  if (typeof answer !== 'object' || answer === null || Array.isArray(answer)) return null
  const source = answer as Record<string, unknown>
  const profile: FolderProfile = {
    purpose: cleanText(source.purpose, PURPOSE_MAX_CHARS),
    category: cleanText(source.category, CATEGORY_MAX_CHARS),
    data_types: cleanList(asList(source.data_types), DATA_TYPE_MAX_ITEMS, LIST_ITEM_MAX_CHARS),
    topics: cleanList(asList(source.topics), TOPIC_MAX_ITEMS, LIST_ITEM_MAX_CHARS),
    placement_hints: cleanList(asList(source.placement_hints), PLACEMENT_HINT_MAX_ITEMS, LIST_ITEM_MAX_CHARS),
    summary: cleanList(summaryEntries(source.summary), SUMMARY_MAX_ITEMS, SUMMARY_ITEM_MAX_CHARS),
  }
  const usable =
    profile.purpose && profile.category && profile.data_types.length > 0 && profile.placement_hints.length > 0 &&
    profile.summary.length >= SUMMARY_MIN_ITEMS
  return usable ? profile : null
}

const isText = (value: unknown): value is string => typeof value === 'string'

/// The summary file's content, or null for anything that is not a valid version 2 or version 1 file.
export function parseFolderSummary(text: string | null | undefined): FolderSummaryFile | null {
  let value: unknown
  try {
    value = JSON.parse(text ?? '')
  } catch {
    return null
  }
  if (typeof value !== 'object' || value === null) return null
  const file = value as Record<string, unknown>
  if (file.v === 2) {
    const profile = normalizeFolderProfile(file.profile)
    const valid = isText(file.project) && isText(file.name) && isText(file.path) && isText(file.source_hash) && isText(file.workspace_hash)
    if (!valid || !profile) return null
    return {
      v: 2, project: file.project as string, name: file.name as string, path: file.path as string,
      updated: isText(file.updated) ? file.updated : '', source_hash: file.source_hash as string,
      workspace_hash: file.workspace_hash as string, profile,
    }
  }
  if (file.v === 1 && isText(file.project) && isText(file.name) && isText(file.content_hash) && isText(file.summary)) {
    return { v: 1, project: file.project, name: file.name, content_hash: file.content_hash, summary: file.summary }
  }
  return null
}

/// The file as written: two-space indented JSON.
export function renderFolderSummary(file: FolderSummaryFileV2): string {
  return JSON.stringify(file, null, 2)
}
