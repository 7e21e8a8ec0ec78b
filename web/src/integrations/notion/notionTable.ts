/// A view's rows as a markdown table, the form in which the panel imports them as a memo and the
/// chat hands them to the model.
import { escapeCell, markdownLink } from './markdownLink'
import type { NotionRow } from './notionDatabaseModel'
import { UNTITLED } from './notionPage'

// Pipes in a link's label would end the cell; its address has them percent-encoded already.
const cellLink = (label: string, url: string) => escapeCell(markdownLink(label, url))

function cellText(row: NotionRow, column: string, titleProperty: string | null): string {
  if (column === titleProperty && row.url) return cellLink(row.values[column] || UNTITLED, row.url)
  const cell = row.cells?.[column]
  if (cell?.links) return cell.links.map((link) => cellLink(link.label, link.url)).join(', ')
  return escapeCell(cell?.markdown || row.values[column] || '')
}

/// The header, the separator and one line per row; "" without columns.
export function rowsToMarkdownTable(columns: string[], rows: NotionRow[], titleProperty: string | null): string {
  if (columns.length === 0) return ''
  const line = (cells: string[]) => `| ${cells.join(' | ')} |`
  return [
    line(columns.map(escapeCell)),
    line(columns.map(() => '---')),
    ...rows.map((row) => line(columns.map((column) => cellText(row, column, titleProperty)))),
  ].join('\n')
}
