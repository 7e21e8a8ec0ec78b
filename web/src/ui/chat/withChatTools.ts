// The chat's tools stay out of the entry module: they come with the first chunk that shows the chat.

/// Loads the chunk and the tools side by side; the tools are registered before the chunk resolves,
/// so the chat's first turn finds them.
export function withChatTools<T>(load: () => Promise<T>): Promise<T> {
  return Promise.all([load(), import('./connectChatTools')]).then(([chunk, tools]) => {
    tools.connectChatTools()
    return chunk
  })
}
