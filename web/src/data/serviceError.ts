/// The one base of the failures of outside services and of features not connected yet: the message is
/// meant for the user, `status` is the service's HTTP status where it answered with one (0 otherwise).
/// Each kind is a subclass, told apart with `instanceof`.
export class ServiceError extends Error {
  constructor(
    message: string,
    readonly status = 0,
  ) {
    super(message)
  }
}
