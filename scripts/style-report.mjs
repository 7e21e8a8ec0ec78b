#!/usr/bin/env node
// Reports class names the page's code uses that no style sheet styles, and styled class families
// (a prefix of two words, such as "home-calendar") that no component renders yet. Only a report:
// families of views still to be written are expected in the second list, so it never fails the run.
import { readdirSync, readFileSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const SOURCE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../web/src')
const CLASS_NAME = /^-?[_a-zA-Z][\w-]*$/

function filesUnder(folder, accept) {
  const found = []
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const full = path.join(folder, entry.name)
    if (entry.isDirectory()) found.push(...filesUnder(full, accept))
    else if (accept(entry.name, full)) found.push(full)
  }
  return found
}

// Class names in the selectors of a style sheet, each marked whether it ever stands first in its
// compound selector; the others are state modifiers (".row.selected", also ".row:is(.done, .open)"),
// which form no family. At-rule preludes and keyframe steps are not selectors.
function styledClasses(css, classes) {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, '').replace(/(['"])(?:\\.|(?!\1).)*\1/g, '""')
  for (const [, prelude] of text.matchAll(/([^{};]+)\{/g)) {
    const selector = prelude.trim()
    if (selector.startsWith('@') || /^(from|to|\d+(\.\d+)?%)(\s*,\s*(from|to|\d+(\.\d+)?%))*$/.test(selector)) continue
    for (const [name, leads] of selectorClasses(selector)) classes.set(name, (classes.get(name) ?? false) || leads)
  }
}

// Walks one selector list. Inside :is(), :where() or :not() attached to a compound, the first
// compound of each argument qualifies that compound, so its classes are modifiers.
function selectorClasses(selector) {
  const found = []
  const qualifies = [false]
  for (let at = 0; at < selector.length; at++) {
    const char = selector[at]
    if (char === '(') {
      const pseudo = /:+([\w-]+)$/.exec(selector.slice(0, at))
      const before = pseudo ? selector[at - pseudo[0].length - 1] : undefined
      const attached = before !== undefined && !/[\s,>+~(]/.test(before)
      qualifies.push(attached && /^(is|where|not|matches)$/.test(pseudo?.[1] ?? ''))
    } else if (char === ')') {
      qualifies.pop()
    } else if (char === '.') {
      const name = /^-?[_a-zA-Z][\w-]*/.exec(selector.slice(at + 1))
      if (!name) continue
      const before = selector[at - 1]
      const opener = /[^\s]?(?=\s*$)/.exec(selector.slice(0, at))[0]
      const startsArgument = opener === '(' || opener === ','
      const leads = startsArgument ? !qualifies.at(-1) : before === undefined || /[\s>+~]/.test(before)
      found.push([name[0], leads])
      at += name[0].length
    }
  }
  return found
}

// The text of the expression after `className=`: a quoted string or a braced expression.
function classExpressions(source) {
  const expressions = []
  for (const match of source.matchAll(/className=/g)) {
    let index = match.index + match[0].length
    const opener = source[index]
    if (opener === '"' || opener === "'") {
      const end = source.indexOf(opener, index + 1)
      expressions.push(source.slice(index, end + 1))
      continue
    }
    if (opener !== '{') continue
    let depth = 0
    const start = index
    for (; index < source.length; index++) {
      if (source[index] === '{') depth++
      else if (source[index] === '}' && --depth === 0) break
    }
    expressions.push(source.slice(start, index + 1))
  }
  for (const match of source.matchAll(/classList\.(?:add|remove|toggle|contains)\(([^)]*)\)/g)) expressions.push(match[1])
  return expressions
}

// Words of the string literals in an expression; template placeholders split the words.
function literalWords(expression) {
  const words = []
  for (const [, , body] of expression.matchAll(/(['"`])((?:\\.|(?!\1)[^\\])*)\1/g)) {
    for (const word of body.replace(/\$\{[^}]*\}/g, ' ').split(/\s+/)) if (CLASS_NAME.test(word)) words.push(word)
  }
  return words
}

// "home-calendar-bar" belongs to "home-calendar"; one-word names are modifiers such as "open".
function family(name) {
  const parts = name.split('-')
  return parts.length < 2 ? null : parts.slice(0, 2).join('-')
}

const styled = new Map()
for (const file of filesUnder(SOURCE, (name) => name.endsWith('.css'))) styledClasses(readFileSync(file, 'utf8'), styled)

const used = new Map()
const isComponentCode = (name, full) =>
  /\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name) && !full.split(path.sep).includes('testing')
for (const file of filesUnder(SOURCE, isComponentCode)) {
  for (const expression of classExpressions(readFileSync(file, 'utf8'))) {
    for (const name of literalWords(expression)) {
      if (!used.has(name)) used.set(name, path.relative(SOURCE, file))
    }
  }
}

const unstyled = [...used].filter(([name]) => !styled.has(name)).sort(([a], [b]) => a.localeCompare(b))
const renderedFamilies = new Set([...used.keys()].map(family).filter(Boolean))
const unrendered = new Map()
for (const [name, leads] of styled) {
  const key = leads && family(name)
  if (key && !renderedFamilies.has(key)) unrendered.set(key, (unrendered.get(key) ?? 0) + 1)
}

console.log(`style report: ${unstyled.length} class names used but never styled`)
for (const [name, file] of unstyled) console.log(`  ${name}  (${file})`)
console.log(`style report: ${unrendered.size} styled families that no component renders`)
for (const [key, count] of [...unrendered].sort(([a], [b]) => a.localeCompare(b))) console.log(`  ${key}  (${count} ${count === 1 ? 'class' : 'classes'})`)
