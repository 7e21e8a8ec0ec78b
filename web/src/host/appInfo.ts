import { invoke } from './invoke'

/// The application's version as the shell reports it ("1.5.2").
export function appVersion(): Promise<string> {
  return invoke<string>('plugin:app|version')
}

/// The application's product name as the shell reports it.
export function appName(): Promise<string> {
  return invoke<string>('plugin:app|name')
}
