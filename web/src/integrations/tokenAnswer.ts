/// What an OAuth endpoint answered, read defensively: a body that is not a JSON object reads as
/// empty, and a member of the wrong type as absent, so a garbled answer never becomes a stored token.

/// The answer's JSON object, or {} when the body is not one.
export async function readJsonObject(response: Response): Promise<Record<string, unknown>> {
  try {
    const value: unknown = JSON.parse(await response.text())
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {}
  } catch {
    return {}
  }
}

export interface TokenAnswer {
  access_token?: string
  refresh_token?: string
  /// Seconds; only a positive number.
  expires_in?: number
  id_token?: string
  workspace_name?: string
  error?: string
  error_description?: string
}

const TEXT_MEMBERS = ['access_token', 'refresh_token', 'id_token', 'workspace_name', 'error', 'error_description'] as const

/// The token endpoint's answer with only members of the expected types; services answer refusals
/// with a JSON body too.
export async function readTokenAnswer(response: Response): Promise<TokenAnswer> {
  const body = await readJsonObject(response)
  const answer: TokenAnswer = {}
  for (const member of TEXT_MEMBERS) {
    const value = body[member]
    if (typeof value === 'string' && value) answer[member] = value
  }
  const lifetime = typeof body.expires_in === 'string' ? Number(body.expires_in) : body.expires_in
  if (typeof lifetime === 'number' && Number.isFinite(lifetime) && lifetime > 0) answer.expires_in = lifetime
  return answer
}
