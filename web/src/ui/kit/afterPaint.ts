/// Runs work once the frame being prepared now is on the screen, so that the work does not hold it up.

/// Calls back after the next animation frame, in a task of its own: the frame has been painted by
/// then. Gives the function that cancels it.
export function afterNextPaint(callback: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(callback, 0)
  })
  return () => {
    cancelAnimationFrame(frame)
    if (timer !== undefined) clearTimeout(timer)
  }
}
