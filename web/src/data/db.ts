/// The one shared database handle of the page.
import { Database } from '../host/sql'

export const APP_DB_URL = 'sqlite:lumora-note.db'

interface Opening {
  db: Database
  ready: Promise<Database>
}

let opening: Opening | null = null

function open(): Opening {
  if (opening) return opening
  const { db, opened } = Database.open(APP_DB_URL)
  // The facade's cascading deletes depend on foreign keys. The settings go out with the open: at
  // start-up the page may be busy parsing, and every answer waits for it.
  const settings = Promise.all([db.configure('PRAGMA foreign_keys = ON'), db.configure('PRAGMA journal_mode = WAL')])
  // Where the open failed, its failure is the one to tell, not the settings' that followed it.
  settings.catch(() => undefined)
  opening = { db, ready: opened.then(() => settings).then(() => db) }
  return opening
}

/// The shared handle: the first call sends the database's open and switches foreign keys and WAL on;
/// every later call gets the same promise, a failed open included.
export function getDb(): Promise<Database> {
  return open().ready
}

/// The shared handle before its open is answered, for reads sent beside the open at start-up. The
/// shell opens the application's database as it starts, so such a read finds it open; where the open
/// failed the read fails too, and reading again through `getDb` tells why. Never for writes: they
/// wait for foreign keys.
export function openingDb(): Database {
  return open().db
}

/// Forgets the shared handle; for tests that start from a fresh bridge.
export function resetDbForTests(): void {
  opening = null
}
