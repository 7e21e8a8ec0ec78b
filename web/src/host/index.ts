/// The page's client of the shell. Everything outside `host/` imports from here; the typed wrappers
/// of the shell's plugins (SQL, HTTP, dialog, clipboard, opener, app) are added beside these.
export { invoke, shellBridge, shellErrorCode, ShellError, NO_BRIDGE, NOT_FOUND, ALREADY_EXISTS } from './invoke'
export type { InvokeArgs, InvokeOptions, ShellBridge, ShellEvent } from './invoke'
export { listen, unlisten, emit } from './events'
export type { EventHandler, UnlistenFn } from './events'
export { convertFileSrc } from './convertFileSrc'
export { Database, sqlWriteMark } from './sql'
export type { QueryResult, SqlValue } from './sql'
export { httpFetch, requestCancelledError } from './http'
export type { ClientOptions, HttpRequestInit, ProxyConfig } from './http'
