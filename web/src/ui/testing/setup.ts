/// Runs before every page test file: library waits get the same time limit as `eventually`.
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'

// Only files with a document use the library's waits; the others skip loading it.
if (typeof document !== 'undefined') {
  const { configure } = await import('@testing-library/dom')
  configure({ asyncUtilTimeout: WAIT_LIMIT_MS })
}
