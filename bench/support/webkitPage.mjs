// A benchmark's page script run in a WebKitGTK window, the engine of the application's window.
import { spawn } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { REPO } from './browserShell.mjs'
import { bundleModules } from './pageBundle.mjs'

const RUNNER = path.join(REPO, 'build/cmake/webkit_page')

/// Runs `measure(args)` in a WebKitGTK window holding `html` and the bundle of `entry` under the
/// global `globalName`, as `page.evaluate` runs it in Chromium; answers its JSON-able result.
export async function evaluateInWebKit(entry, globalName, html, measure, args) {
  const bundle = await bundleModules(entry, globalName)
  const scratch = mkdtempSync(path.join(tmpdir(), 'orvane-webkit-page-'))
  try {
    const pageFile = path.join(scratch, 'page.html')
    const scriptFile = path.join(scratch, 'script.js')
    writeFileSync(pageFile, html)
    writeFileSync(scriptFile, `${bundle}\nwindow.${globalName} = ${globalName};\n` +
      `return JSON.stringify(await (${measure.toString()})(${JSON.stringify(args)}));`)
    const answer = await new Promise((resolve, reject) => {
      const child = spawn(RUNNER, [pageFile, scriptFile], { stdio: ['ignore', 'pipe', 'inherit'] })
      let out = ''
      child.stdout.on('data', (chunk) => (out += chunk))
      child.once('error', reject)
      child.once('exit', (code) => (code === 0 ? resolve(out) : reject(new Error(`webkit_page exited with ${code}`))))
    })
    return JSON.parse(answer)
  } finally {
    rmSync(scratch, { recursive: true, force: true })
  }
}
