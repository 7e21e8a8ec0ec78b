/// The one shared database handle of the page.
import { Database } from '../host/sql'

export const APP_DB_URL = 'sqlite:lumora-note.db'

let opening: Promise<Database> | null = null

/// The shared handle: the first call loads the database and switches foreign keys and WAL on; every
/// later call gets the same promise, a failed open included.
export function getDb(): Promise<Database> {
  opening ??= (async () => {
    const db = await Database.load(APP_DB_URL)
    // The facade's cascading deletes depend on foreign keys. Both go out at once: at start-up the
    // page may be busy parsing, and every answer waits for it.
    await Promise.all([db.execute('PRAGMA foreign_keys = ON'), db.execute('PRAGMA journal_mode = WAL')])
    return db
  })()
  return opening
}

/// Forgets the shared handle; for tests that start from a fresh bridge.
export function resetDbForTests(): void {
  opening = null
}
