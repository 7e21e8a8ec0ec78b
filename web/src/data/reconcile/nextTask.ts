/// Resolves in a later task of the event loop, after the promise reactions already queued and the
/// network answers already in: long work started this way lets the sends and answers before it go
/// first. A channel of its own for each call, closed at once, so that nothing keeps a test runner's
/// process alive.
export function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const { port1, port2 } = new MessageChannel()
    port1.onmessage = () => {
      port1.close()
      resolve()
    }
    port2.postMessage(null)
  })
}
