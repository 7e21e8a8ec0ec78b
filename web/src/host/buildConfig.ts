/// Addresses fixed when the program is built. Tests reach fakes under these same names through the
/// shell's connection redirects, never by changing them.

/// The maker's server: updates, diagnosis, the user report and the built-in AI keys.
export const BUILTIN_SERVER_URL = 'https://note.lumora.example'

/// Public address prefixes of the maker's offices ("a.b.c.").
export const OFFICE_IPV4_PREFIXES: readonly string[] = ['203.0.113.', '198.51.100.', '192.0.2.']
