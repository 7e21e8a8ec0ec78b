/// The workspace's stack of confirmation dialogs: every view asks through it, only the top answers.
import { useCallback, useMemo, useRef, useState } from 'react'

export type ConfirmKind = 'delete' | 'apply'

export interface ConfirmOptions {
  /// Keep the dialog open after "yes" until the caller calls `removeKept`.
  keepOnConfirm?: boolean
  /// Window point the dialog is placed next to.
  anchor?: { x: number; y: number }
}

export interface ConfirmRequest {
  id: number
  message: string
  kind: ConfirmKind
  keepOnConfirm: boolean
  anchor: { x: number; y: number } | null
  /// A kept request that was answered yes and now waits for its caller.
  answered: boolean
}

/// Asks and waits for yes (true) or no (false).
export type ConfirmFn = (message: string, kind?: ConfirmKind, options?: ConfirmOptions) => Promise<boolean>

export interface ConfirmStack {
  requests: ConfirmRequest[]
  confirm: ConfirmFn
  /// Answers the top request; a kept one stays after yes, and an answered one takes no more answers.
  answerTop(yes: boolean): void
  /// Removes the newest kept request that was answered yes.
  removeKept(): void
  /// True while any dialog shows; reads the latest state, also from event handlers.
  isOpen(): boolean
}

export function useConfirmStack(): ConfirmStack {
  const [requests, setRequests] = useState<ConfirmRequest[]>([])
  const live = useRef<ConfirmRequest[]>([])
  const resolvers = useRef(new Map<number, (yes: boolean) => void>())
  const nextId = useRef(1)

  const update = useCallback((change: (list: ConfirmRequest[]) => ConfirmRequest[]) => {
    live.current = change(live.current)
    setRequests(live.current)
  }, [])

  const confirm = useCallback<ConfirmFn>(
    (message, kind = 'delete', options = {}) =>
      new Promise<boolean>((resolve) => {
        const id = nextId.current++
        resolvers.current.set(id, resolve)
        const request: ConfirmRequest = {
          id,
          message,
          kind,
          keepOnConfirm: options.keepOnConfirm ?? false,
          anchor: options.anchor ?? null,
          answered: false,
        }
        update((list) => [...list, request])
      }),
    [update],
  )

  const answerTop = useCallback(
    (yes: boolean) => {
      const top = live.current[live.current.length - 1]
      if (!top || top.answered) return
      const resolve = resolvers.current.get(top.id)
      resolvers.current.delete(top.id)
      if (yes && top.keepOnConfirm) update((list) => list.map((r) => (r.id === top.id ? { ...r, answered: true } : r)))
      else update((list) => list.filter((r) => r.id !== top.id))
      resolve?.(yes)
    },
    [update],
  )

  const removeKept = useCallback(() => {
    const kept = [...live.current].reverse().find((request) => request.answered)
    if (kept) update((list) => list.filter((r) => r.id !== kept.id))
  }, [update])

  const isOpen = useCallback(() => live.current.length > 0, [])

  return useMemo(() => ({ requests, confirm, answerTop, removeKept, isOpen }), [requests, confirm, answerTop, removeKept, isOpen])
}
