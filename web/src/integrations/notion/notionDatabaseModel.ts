/// The model of a Notion database: its data sources with their property schemas, its views, and the
/// rows a view gives, every cell normalised into text, markdown and links.

export interface NotionPropertyOption {
  name: string
  /// "default" when Notion gave none.
  color: string
}

export interface NotionProperty {
  name: string
  /// Notion's property type; "text" when missing.
  type: string
  options: NotionPropertyOption[]
  readOnly: boolean
}

export interface NotionDataSource {
  title: string
  /// Its reference, usually "collection://" and an id; may be empty.
  url: string
  icon: string
  /// Empty when only the reference is known.
  properties: NotionProperty[]
  notAvailableInQuerySql: string[]
}

export interface NotionSort {
  property: string
  direction: 'ascending' | 'descending'
}

export interface NotionView {
  name: string
  /// "table" when missing.
  type: string
  /// The reference of its data source; may be empty.
  dataSourceUrl: string
  displayProperties: string[]
  sorts: NotionSort[]
  /// "view://" and an id, or an address carrying the view id in its query; may be empty.
  url: string
}

export interface NotionDatabase {
  title: string
  icon: string
  dataSources: NotionDataSource[]
  views: NotionView[]
}

/// A view resolved far enough to query and show its rows.
export interface NotionViewTarget {
  view: NotionView
  /// Always with properties.
  dataSource: NotionDataSource
  /// The database's canonical address with "?v=" and the view id.
  viewUrl: string
  /// Property names in display order, the title property first.
  columns: string[]
  titleProperty: string | null
}

export interface NotionLink {
  label: string
  url: string
}

export interface NotionCell {
  /// Plain text; "☑" or "☐" for a checkbox.
  text: string
  /// The texts of a list value.
  items: string[]
  /// Title and rich-text values as inline markdown.
  markdown?: string
  /// Checkbox values only.
  checked?: boolean
  /// Only when the cell has addresses and no markdown.
  links?: NotionLink[]
}

export interface NotionRow {
  /// The row page's address; may be empty.
  url: string
  /// The row page's id; may be empty.
  id: string
  /// Column name to plain text.
  values: Record<string, string>
  /// Absent for rows read from a markdown table.
  cells?: Record<string, NotionCell>
}

export interface NotionRowsResult {
  status: 'success' | 'unparsed'
  rows: NotionRow[]
  /// More rows exist than were returned.
  hasMore: boolean
  /// What could not be read, when unparsed; else empty.
  unparsed: string
}

/// The most rows kept from one query.
export const ROWS_LIMIT = 100
