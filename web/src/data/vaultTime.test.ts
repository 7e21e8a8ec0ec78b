import { describe, expect, it } from 'vitest'
import { msToDbTime, rfc3339ToDbTime, rfc3339ToMs } from './vaultTime'

/// The local fields of the instant the text names, as the database keeps them.
const localFieldsOf = (text: string) => {
  const ms = rfc3339ToMs(text)
  return ms === null ? null : msToDbTime(ms)
}

describe('rfc3339ToDbTime', () => {
  // Offsets local in one of the zones the tests run in (Asia/Seoul, America/New_York), not in the other.
  it.each([
    '2026-03-01T10:00:00.045+09:00',
    '2026-03-01T10:00:00.045-05:00',
    '2026-03-01T01:00:00Z',
    '2026-03-01T10:00+09:00',
    '2026-03-01T10:00:00.5+09:00',
    '2026-03-01T10:00:00.1234567-05:00',
    '2026-03-01T10:00:00.0001234567891+09:00',
    // Local mean time, whose offset in whole minutes hides seconds.
    '1900-01-01T00:00:00.000+08:27',
    '1880-01-01T00:00:00.000-04:56',
    // A repeated hour and a skipped one.
    '2026-11-01T01:30:00.000-04:00',
    '2026-11-01T01:30:00.000-05:00',
    '2026-03-08T02:30:00.000-05:00',
    '2026-02-29T10:00:00.000+09:00',
    '2026-03-01T24:00:00.000+09:00',
    '2026-03-01t10:00:00.000+09:00',
    '2026-03-01T10:00:00.000+09.00',
  ])('%s', (text) => {
    expect(rfc3339ToDbTime(text)).toBe(localFieldsOf(text))
  })
})
