/// The middle of the measured values: one slow run on a busy machine does not move it.
export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]
