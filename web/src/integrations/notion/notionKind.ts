/// Telling a database answer from a page answer, and the title line Notion writes near the top.

/// A JSON object, not a list.
export const isJsonObject = (value: unknown): value is Record<string, unknown> => value !== null && typeof value === 'object' && !Array.isArray(value)

/// The parsed JSON of a text, or undefined when it is none.
export function parseJson(text: string): unknown {
  try {
    return JSON.parse(text)
  } catch {
    return undefined
  }
}

/// "database" for the answers Notion gives for a database, else "page".
export function detectNotionKind(text: string): 'page' | 'database' {
  const trimmed = text.trimStart()
  if (trimmed.startsWith('{')) {
    const value = parseJson(trimmed)
    if (isJsonObject(value) && value.object === 'database') return 'database'
  }
  const head = text.slice(0, 4000)
  if (/The title of this Database is:|Here are the Database's Data Sources|^\s*\[?<database/i.test(head)) return 'database'
  return 'page'
}

/// The title Notion writes on a line of its own near the top ("The title of this Page is: …"), or "".
export function leadingTitle(text: string): string {
  const match = /^\s*\[?The title of this (?:Page|Database|Data Source) is:(.*)$/m.exec(text.slice(0, 2000))
  return match ? match[1].trim() : ''
}
