/// The confirmations a chat widget's tools are waiting for, keyed by the confirm card's id.
import { abortError } from './abortError'

interface PendingConfirm {
  turnId: string
  resolve: (approved: boolean) => void
  reject: (error: Error) => void
}

/// One per widget; every entry ends settled (by the card's buttons) or cancelled.
export class ConfirmRegistry {
  private readonly pending = new Map<string, PendingConfirm>()

  /// Waits for the card with this id; a wait already under the id is cancelled first.
  request(id: string, turnId: string): Promise<boolean> {
    this.cancel(id)
    return new Promise<boolean>((resolve, reject) => this.pending.set(id, { turnId, resolve, reject }))
  }

  has(id: string): boolean {
    return this.pending.has(id)
  }

  get size(): number {
    return this.pending.size
  }

  /// Answers the card; false when nothing waits for it any more.
  settle(id: string, approved: boolean): boolean {
    const entry = this.pending.get(id)
    if (!entry) return false
    this.pending.delete(id)
    entry.resolve(approved)
    return true
  }

  cancel(id: string): void {
    const entry = this.pending.get(id)
    if (!entry) return
    this.pending.delete(id)
    entry.reject(abortError())
  }

  /// Cancels every wait of the conversation's turn; returns how many there were.
  cancelTurn(turnId: string): number {
    const ids = [...this.pending].filter(([, entry]) => entry.turnId === turnId).map(([id]) => id)
    ids.forEach((id) => this.cancel(id))
    return ids.length
  }

  cancelAll(): number {
    const ids = [...this.pending.keys()]
    ids.forEach((id) => this.cancel(id))
    return ids.length
  }
}
