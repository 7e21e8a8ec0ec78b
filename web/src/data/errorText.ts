/// What a failure says to the user: an error's message, anything else (a shell error string) as text.
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error)
}
