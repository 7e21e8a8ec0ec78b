/// The contract every chat tool follows: the record the agent offers the model, the context a tool
/// runs in, what it gives back and the cards the conversation shows for it.
import type { ToolDefinition } from '../chatRequest'

export interface ToolParameter {
  type: 'string' | 'number' | 'boolean' | 'array'
  description?: string
  enum?: (string | number)[]
  items?: Record<string, unknown>
}

export interface ToolParameters {
  type: 'object'
  properties: Record<string, ToolParameter>
  required?: string[]
}

/// A list parameter whose entries are objects of required text fields, each with its description.
export function listOfTextRecords(description: string, fields: Record<string, string>): ToolParameter {
  return {
    type: 'array',
    description,
    items: {
      type: 'object',
      properties: Object.fromEntries(Object.entries(fields).map(([name, text]) => [name, { type: 'string', description: text }])),
      required: Object.keys(fields),
    },
  }
}

export interface ConfirmRow {
  label: string
  value: string
}

/// What a tool asks the user before it acts; an empty `confirmLabel` shows "실행".
export interface ConfirmRequest {
  title: string
  rows: ConfirmRow[]
  confirmLabel: string
  danger: boolean
}

/// Built once per turn; the object also keys the turn's marks, so every turn needs a new one.
export interface ToolContext {
  userText: string
  onProgress: (text: string | null) => void
  onDataChanged?: () => void
  /// Resolves true when approved; rejects with the abort error when the turn is stopped.
  confirm: (request: ConfirmRequest) => Promise<boolean>
  onCardUpdate?: (digestId: string, patch: Record<string, unknown>) => void
  trackBackground?: (job: Promise<unknown>) => void
}

export interface ResultRow {
  label: string
  value?: string
}

export type ConfirmStatus = 'pending' | 'approved' | 'rejected'

export type ResultCard =
  | { kind: 'search'; data: Record<string, unknown> }
  | { kind: 'created'; data: { folders: { id: number; name: string; existed?: boolean }[]; items: CreatedItem[] } }
  | { kind: 'settings'; data: { key: string; label: string; from: string; to: string; value: string }[] }
  | { kind: 'rows'; title: string; rows: ResultRow[] }
  | { kind: 'options'; data: { label: string; query: string }[] }
  | ({ kind: 'confirm'; id: string; status: ConfirmStatus } & ConfirmRequest)

export interface CreatedItem {
  id: number
  project_id: number
  kind: string
  title: string
  project_name: string
}

export interface ToolResult {
  /// Goes back to the model; for a terminal result it is also the answer the user sees.
  content: string
  /// The answer must rest on this content, so the rest of the turn runs cooler.
  grounded?: boolean
  /// The content is the final answer: the turn ends without another model step.
  terminal?: boolean
  card?: ResultCard
}

export interface ChatTool {
  /// The snake_case name the model calls; unique.
  name: string
  description: string
  parameters: ToolParameters
  run: (args: Record<string, unknown>, ctx: ToolContext) => Promise<ToolResult>
  /// Whether the tool is offered here; a tool without it always is.
  isAvailable?: () => Promise<boolean>
}

/// The tools in the function form the chat-completions API takes.
export function toOpenAiTools(tools: readonly ChatTool[]): ToolDefinition[] {
  return tools.map((tool) => ({
    type: 'function',
    function: { name: tool.name, description: tool.description, parameters: tool.parameters as unknown as Record<string, unknown> },
  }))
}
