/// Per-test setup of the workspace's component tests: a fresh test kit, empty local storage and the
/// start-up chain done; the rendered tree and the kit go after each test. Call once at the top of a file.
import { cleanup } from '@testing-library/react'
import { afterEach, beforeEach } from 'vitest'
import { setStartupStatus } from '../kit/startupStatus'
import { installTestKit, type TestKit } from '../../data/testing/testKit'

/// Answers the running test's kit.
export function withWorkspaceTestKit(): () => TestKit {
  let kit: TestKit | null = null
  beforeEach(() => {
    kit = installTestKit()
    localStorage.clear()
    setStartupStatus({ phase: 'done' })
  })
  afterEach(() => {
    cleanup()
    kit?.dispose()
    kit = null
  })
  return () => {
    if (!kit) throw new RangeError('The workspace test kit exists only while a test runs')
    return kit
  }
}
