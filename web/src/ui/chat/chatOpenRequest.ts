/// A click on the chat's launcher made before the chat's chunk arrived, so that the chat opens once
/// it has.
let requested = false

export function requestChatOpen(): void {
  requested = true
}

/// Whether the launcher was clicked before the chat mounted. Reading does not clear it, since a
/// strict render may run a state initialiser twice; `clearChatOpenRequest` does, once mounted.
export function chatOpenRequested(): boolean {
  return requested
}

export function clearChatOpenRequest(): void {
  requested = false
}
