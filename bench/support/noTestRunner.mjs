// Stands in for vitest when the benchmarks load a test helper's module: its hooks exist only
// inside a test run, and a benchmark that reaches one is told so.
const outsideTests = (name) => () => {
  throw new Error(`${name} runs only inside a vitest run, not in a benchmark`)
}
export const beforeEach = outsideTests('beforeEach')
export const afterEach = outsideTests('afterEach')
