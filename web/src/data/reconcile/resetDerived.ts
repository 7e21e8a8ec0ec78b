/// Empties what the database derived from the previous vault, after a switch to another vault.
import { getDb } from '../db'
import { notifyUi } from './processRels'

// Children before parents, so that no delete waits on a cascade.
const DERIVED_TABLES = ['folder_summary_jobs', 'project_item_search_cards', 'project_item_deps', 'cross_link_positions',
  'cross_project_links', 'item_rag_index', 'item_embeddings', 'attachments', 'project_items', 'projects', 'vault_index',
  'daily_summaries'] as const

// The sync engine's per-file state and its change-feed position belong to the old vault as well.
const SYNC_CURSOR_KEY = 'sync_cursor'

export async function resetDerivedTables(): Promise<void> {
  const db = await getDb()
  for (const table of DERIVED_TABLES) await db.execute(`DELETE FROM ${table}`)
  await db.execute('DELETE FROM sync_state')
  await db.execute('DELETE FROM app_settings WHERE key = ?', [SYNC_CURSOR_KEY])
  console.info('[vault] 전환 리셋: 파생 테이블 초기화 완료')
  // Views that read before the reset (the home paints during the hold) read again.
  await notifyUi()
}
