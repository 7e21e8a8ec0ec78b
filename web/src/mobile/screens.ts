/// The descriptors of the phone screens that the screen stack holds.

export type SettingsSection = 'ai' | 'format' | 'sync' | 'server' | 'feedback'

export type MobileScreen =
  | { name: 'home' }
  | { name: 'folders' }
  | { name: 'notes'; projectId: number }
  | { name: 'hidden-notes'; projectId: number }
  | { name: 'note'; projectId: number; itemId: number; fresh?: boolean }
  | { name: 'search' }
  | { name: 'chat' }
  | { name: 'settings' }
  | { name: 'settings-section'; section: SettingsSection }
  | { name: 'lumora-login' }
  | { name: 'manual' }
