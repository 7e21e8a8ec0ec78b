/// Short views of the fake vault and the index for assertions in page tests.
import fs from 'node:fs'
import path from 'node:path'
import type { TestKit } from './testKit'

/// Every file below the vault root, as sorted vault-relative paths.
export function vaultFileList(kit: TestKit): string[] {
  const out: string[] = []
  const walk = (folder: string) => {
    if (!fs.existsSync(folder)) return
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
      const full = path.join(folder, entry.name)
      if (entry.isDirectory()) walk(full)
      else out.push(path.relative(kit.vault.root, full).split(path.sep).join('/'))
    }
  }
  walk(kit.vault.root)
  return out.sort()
}

/// The `vault_index` rows as "type rel" lines, sorted.
export function indexLines(kit: TestKit): string[] {
  const rows = kit.sql.database().prepare('SELECT entity_type, rel_path FROM vault_index').all() as { entity_type: string; rel_path: string }[]
  return rows.map((row) => `${row.entity_type} ${row.rel_path}`).sort()
}

/// One row of a table by id, for checks of what the facade stored.
export function storedRow(kit: TestKit, table: 'projects' | 'project_items', id: number): Record<string, unknown> | undefined {
  return kit.sql.database().prepare(`SELECT * FROM ${table} WHERE id = ?`).get(id) as Record<string, unknown> | undefined
}
