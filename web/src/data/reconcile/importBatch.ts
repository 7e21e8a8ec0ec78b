/// One batch of an import: the files' changes planned against what the import knows, then sent to
/// the database as one script, which the shell runs as one transaction that lands whole or not at all.
import type { SqlValue, StatementBatch } from '../../host/sql'
import { getDb } from '../db'
import { newUid } from '../vaultNames'
import type { KnownRows } from './knownRows'
import { loadPendingLinks, pendingLinksSave, rememberPendingLinks, type PendingLink } from './pendingLinks'

type VaultWork = () => Promise<void>

interface FileWork {
  rel: string
  work: VaultWork
}

/// Where a batch stood before a file was planned, to take back a file whose planning failed.
export interface BatchMark {
  statements: number
  before: number
  after: number
}

// Names of this page's batches, unlike those of an earlier page of the same shell.
const BATCH_NAME_PREFIX = newUid()
let batchesNamed = 0

export class ImportBatch {
  /// The shell's name of the batch's statements.
  private readonly name = `${BATCH_NAME_PREFIX}-${++batchesNamed}`
  // Each planned statement's text and its values, side by side: packing takes the values as they are.
  private readonly texts: string[] = []
  private readonly values: SqlValue[][] = []
  private readonly beforeCommit: VaultWork[] = []
  private readonly afterCommit: FileWork[] = []
  private pendingChanged = false
  private packed: Promise<StatementBatch | null> | null = null
  // Whether the statements sent ahead of the commit landed.
  private early: Promise<boolean> | null = null

  private constructor(
    readonly known: KnownRows,
    private pending: PendingLink[],
    // The name of the batch whose statements must have landed before this one's run.
    private readonly follows: string | undefined = undefined,
  ) {}

  /// A batch planning on a fork of the import's knowledge.
  static async open(known: KnownRows): Promise<ImportBatch> {
    return new ImportBatch(known.fork(), await loadPendingLinks())
  }

  /// A batch planning on what `previous` will have made, while its commit may still be on its way.
  /// It must not be committed before `previous` has landed, and goes when `previous` fails.
  /// `previous` must be planned.
  static onTopOf(previous: ImportBatch): ImportBatch {
    return new ImportBatch(previous.known.fork(), previous.pending, previous.lastName)
  }

  /// Plans one statement (never several in one text) with its values.
  execute(sql: string, values: SqlValue[] = []): void {
    this.texts.push(sql)
    this.values.push(values)
  }

  /// Vault work that must happen before the rows change: deleting the files of a row about to go,
  /// so that a failure leaves the row, and a later import finds the files gone and the tombstone.
  before(work: VaultWork): void {
    this.beforeCommit.push(work)
  }

  /// Vault work that needs the batch's rows: writing rows back into their files. A failure is
  /// reported with the file's path and costs only that file.
  after(rel: string, work: VaultWork): void {
    this.afterCommit.push({ rel, work })
  }

  /// True when committing touches vault files beside the statements.
  get hasVaultWork(): boolean {
    return this.beforeCommit.length + this.afterCommit.length > 0
  }

  get pendingLinks(): readonly PendingLink[] {
    return this.pending
  }

  set pendingLinks(list: PendingLink[]) {
    this.pending = list
    this.pendingChanged = true
  }

  /// The name of the last batch whose statements land no later than this one's: its own, or, when it
  /// has none, the one it was planned on.
  private get lastName(): string | undefined {
    return this.texts.length > 0 || this.pendingChanged ? this.name : this.follows
  }

  mark(): BatchMark {
    return { statements: this.texts.length, before: this.beforeCommit.length, after: this.afterCommit.length }
  }

  rewind(mark: BatchMark): void {
    this.texts.length = mark.statements
    this.values.length = mark.statements
    this.beforeCommit.length = mark.before
    this.afterCommit.length = mark.after
  }

  /// Packs the statements now, so that `commit` only sends them: for a batch planned while the one
  /// below still runs. Planning must be over.
  pack(): void {
    // A failure is met by `commit`.
    this.packing().catch(() => undefined)
  }

  private packing(): Promise<StatementBatch | null> {
    this.packed ??= this.packStatements()
    return this.packed
  }

  private async packStatements(): Promise<StatementBatch | null> {
    if (this.pendingChanged) {
      const { sql, values } = pendingLinksSave(this.pending)
      this.execute(sql, values)
    }
    if (this.texts.length === 0) return null
    const db = await getDb()
    // Each distinct text travels once, and the runs name it by index.
    const indexes = new Map<string, number>()
    const runs = this.texts.map((sql) => {
      let index = indexes.get(sql)
      if (index === undefined) {
        index = indexes.size
        indexes.set(sql, index)
      }
      return index
    })
    return db.packBatch([...indexes.keys()].map((sql) => sql + ';').join('\n'), runs, this.values, { batch: this.name, after: this.follows })
  }

  /// Sends the statements now, while the batch this one was planned on may still run: the shell runs
  /// them right behind that one's landing, or refuses them, and `commit` then sends them again.
  /// Planning must be over, and the batch must have no vault work to do first.
  sendEarly(): void {
    if (this.beforeCommit.length > 0) return
    this.early ??= this.sendStatements().then(
      () => true,
      () => false,
    )
  }

  private async sendStatements(): Promise<void> {
    const packed = await this.packing()
    if (packed) await (await getDb()).executeBatch(packed)
  }

  /// Runs the vault work before, the statements in one transaction, then the work after. A failure
  /// of the statements rejects with the database's text and leaves the database and the import's
  /// knowledge as before.
  async commit(): Promise<void> {
    for (const work of this.beforeCommit) await work()
    if (!(await this.early)) await this.sendStatements()
    this.known.merge()
    if (this.pendingChanged) rememberPendingLinks(this.pending)
    for (const { rel, work } of this.afterCommit) {
      try {
        await work()
      } catch (error) {
        console.warn(`[vault] 파일 반영 실패(건너뜀): ${rel}`, error)
      }
    }
  }
}
