// Values the build writes into the page's code. Secrets of the build come from its environment, never from the
// repository. Shared by the page's build and the scripts that bundle page modules for the browser tests.

/** @returns {Record<string, string>} */
export function buildDefines() {
  return {
    __ORVANE_EMPLOYEE_DIRECTORY_KEY__: JSON.stringify(process.env.ORVANE_EMPLOYEE_DIRECTORY_KEY ?? ''),
  }
}
