import { median } from './median.mjs'

/// Times `source` (an async function taking `argument`, answering how many things it found) inside
/// the page, `runs` times in a row; answers the median in ms. Finding nothing is a broken set-up.
export async function timeInPage(page, name, source, argument, runs) {
  const { times, found } = await page.evaluate(
    async ([code, count, value]) => {
      const work = new Function('value', `return (${code})(value)`)
      const times = []
      let found = 0
      for (let run = 0; run < count; run++) {
        const started = performance.now()
        found = await work(value)
        times.push(performance.now() - started)
      }
      return { times, found }
    },
    [source, runs, argument],
  )
  if (!found) throw new Error(`${name} found nothing`)
  return median(times)
}
