/// Addresses fixed when the program is built. Tests reach fakes under these same names through the
/// shell's connection redirects, never by changing them.

/// The maker's server: updates, diagnosis, the user report and the built-in AI keys.
export const BUILTIN_SERVER_URL = 'https://note.lumora.example'

/// Public address prefixes of the maker's offices ("a.b.c.").
export const OFFICE_IPV4_PREFIXES: readonly string[] = ['203.0.113.', '198.51.100.', '192.0.2.']

declare const __ORVANE_EMPLOYEE_DIRECTORY_KEY__: string

/// The access key of the intranet's employee directory, given to the build through the environment
/// variable ORVANE_EMPLOYEE_DIRECTORY_KEY; empty when the build has none. Never shown or logged.
export const EMPLOYEE_DIRECTORY_KEY: string = __ORVANE_EMPLOYEE_DIRECTORY_KEY__
