/// An expected failure of the data core, by kind, so callers tell failures apart by code and never by
/// their text. The text stays the English integrity message ("Item 5 not found").
export type DataErrorCode = 'not-found'

export class DataError extends Error {
  constructor(
    readonly code: DataErrorCode,
    message: string,
  ) {
    super(message)
    this.name = 'DataError'
  }
}

/// A failure for a folder, card, link or search card that does not exist.
export function notFound(what: string): DataError {
  return new DataError('not-found', `${what} not found`)
}

/// True for a data failure of this kind.
export function isDataError(error: unknown, code: DataErrorCode): error is DataError {
  return error instanceof DataError && error.code === code
}
