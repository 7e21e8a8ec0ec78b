/// Models often wrap JSON in a markdown code fence although told not to.

/// Removes one code fence around a model's JSON answer (an opening one with an optional "json").
export function stripCodeFence(text: string): string {
  return text
    .trim()
    .replace(/^```(?:json)?\s*/i, '')
    .replace(/```$/, '')
    .trim()
}
