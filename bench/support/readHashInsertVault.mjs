// For benchmarks outside Node: prints the milliseconds of readHashInsertMs over every file below the
// vault named first, into a new database in the folder named second.
import { readdirSync } from 'node:fs'
import path from 'node:path'
import { readHashInsertMs } from './readHashInsert.mjs'

const [vault, scratch] = process.argv.slice(2)
const files = readdirSync(vault, { recursive: true, withFileTypes: true })
  .filter((entry) => entry.isFile())
  .map((entry) => path.join(entry.parentPath ?? entry.path, entry.name))
console.log(readHashInsertMs(files, path.join(scratch, 'reference.db')).toFixed(1))
