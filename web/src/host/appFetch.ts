/// The page's gateway to every outside address: the page may connect to no other host itself.
import { httpFetch, type HttpRequestInit } from './http'

/// Sends a request through the shell's HTTP plugin, the caller's options passed on unchanged; every
/// caller sets `connectTimeout` (milliseconds), and a request that must be stoppable passes `signal`.
/// A status outside 200 to 299 resolves; refusals, transport failures and aborts reject.
export function appFetch(url: string, options: HttpRequestInit = {}): Promise<Response> {
  return httpFetch(url, options)
}
