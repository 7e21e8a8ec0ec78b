/// Seams through which the data core calls services that higher layers (search, AI, sharing, work
/// integrations) provide at start-up. Until one is provided, its fallback answers.
import { ServiceError } from '../serviceError'

/// One service the data core calls but does not own.
export interface Port<T> {
  /// The provided service, or the fallback.
  readonly current: T
  /// Installs the service; gives the function that puts the previous one back.
  provide(service: T): () => void
}

export function createPort<T>(fallback: T): Port<T> {
  let current = fallback
  return {
    get current() {
      return current
    },
    provide(service) {
      const previous = current
      current = service
      return () => {
        current = previous
      }
    },
  }
}

/// The refusal of a feature whose service this build has not connected yet.
export class ServiceUnavailableError extends ServiceError {
  constructor(readonly feature: string) {
    super(`${feature} 기능이 아직 연결되지 않았습니다`)
    this.name = 'ServiceUnavailableError'
  }
}

/// A fallback that refuses with the feature's name.
export function unavailable(feature: string): () => Promise<never> {
  return () => Promise.reject(new ServiceUnavailableError(feature))
}
