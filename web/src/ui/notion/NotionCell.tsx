import type { CSSProperties, MouseEvent } from 'react'
import { notionColorIndex } from '../../integrations/notion/notionColors'
import type { NotionCell, NotionProperty } from '../../integrations/notion/notionDatabaseModel'
import { isNotionUrl } from '../../integrations/notion/notionIds'
import { notionToGfm } from '../../integrations/notion/notionToGfm'
import { openExternalUrl } from '../kit/externalLinks'
import { Markdown } from '../markdown/Markdown'

const CHIP_TYPES = ['select', 'multi_select', 'status']
const TEXT_TYPES = ['text', 'rich_text']

export interface CellProps {
  cell: NotionCell
  /// The property of the column, when the data source names it.
  prop?: NotionProperty
  /// Opens a Notion address in the panel.
  onOpen(url: string): void
}

function chipStyle(prop: NotionProperty, name: string) {
  const color = prop.options.find((option) => option.name === name)?.color
  const index = color === undefined ? null : notionColorIndex(color)
  return index === null ? undefined : ({ '--chip-c': `var(--folder-color-${index})` } as CSSProperties)
}

/// One cell of a database view: a checkbox, inline markdown, option chips, links or plain text.
export function Cell({ cell, prop, onOpen }: CellProps) {
  if (cell.checked !== undefined) {
    return <input type="checkbox" className="task-notion-check" checked={cell.checked} readOnly aria-label={cell.text} onClick={(event) => event.preventDefault()} />
  }
  if (!cell.text) return null
  if (cell.markdown !== undefined) return <Markdown className="task-notion-cell-md" text={notionToGfm(cell.markdown)} />
  if (prop && CHIP_TYPES.includes(prop.type)) {
    const items = cell.items.length > 0 ? cell.items.filter(Boolean) : [cell.text]
    return (
      <>
        {items.map((item, index) => (
          <span key={index} className="task-notion-chip" style={chipStyle(prop, item)}>
            {item}
          </span>
        ))}
      </>
    )
  }
  if (cell.links) {
    const follow = (event: MouseEvent, url: string) => {
      event.preventDefault()
      event.stopPropagation()
      if (isNotionUrl(url)) onOpen(url)
      else void openExternalUrl(url)
    }
    return (
      <>
        {cell.links.map((link, index) => (
          <span key={index}>
            {index > 0 && ', '}
            <a href={link.url} onClick={(event) => follow(event, link.url)}>
              {link.label}
            </a>
          </span>
        ))}
      </>
    )
  }
  if (prop && TEXT_TYPES.includes(prop.type)) return <Markdown className="task-notion-cell-md" text={notionToGfm(cell.text)} />
  return <>{cell.text}</>
}
