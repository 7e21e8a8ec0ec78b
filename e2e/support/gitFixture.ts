// Git repositories made by a test, reached through a fake `ssh` first on PATH: the remote command
// git sends over SSH runs locally in the fixture root, so an accepted SSH address reaches a fixture.
import { execFileSync } from 'node:child_process'
import { chmodSync, mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'

export interface FixtureCommit {
  subject: string
  email: string
  /** Seconds since the epoch. */
  at: number
}

/**
 * A bare repository at `root/relative` holding the commits on `branch`, oldest first, written in one
 * fast-import run so that thousands of commits take a moment.
 */
export function makeFixtureRepo(root: string, relative: string, commits: FixtureCommit[], branch = 'main'): string {
  const repo = path.join(root, relative)
  mkdirSync(repo, { recursive: true })
  execFileSync('git', ['init', '--bare', '-q', '-b', branch, repo])
  const stream: string[] = []
  commits.forEach((commit, index) => {
    const message = Buffer.from(commit.subject, 'utf8')
    const content = `change ${index}\n`
    stream.push(
      `commit refs/heads/${branch}`,
      `mark :${index + 1}`,
      `author Fixture <${commit.email}> ${commit.at} +0000`,
      `committer Fixture <${commit.email}> ${commit.at} +0000`,
      `data ${message.length}`,
      commit.subject,
      ...(index > 0 ? [`from :${index}`] : []),
      `M 644 inline file.txt`,
      `data ${Buffer.byteLength(content)}`,
      content,
    )
  })
  execFileSync('git', ['fast-import', '--quiet'], { cwd: repo, input: stream.join('\n') + '\n' })
  return repo
}

/** A folder holding a fake `ssh` that runs git's remote command in `root`; put it first on PATH. */
export function fakeSshBin(folder: string, root: string): string {
  const bin = path.join(folder, 'fake-ssh-bin')
  mkdirSync(bin, { recursive: true })
  const script = path.join(bin, 'ssh')
  // git calls: ssh [options] [-p port] user@host "git-upload-pack 'path'"; the last argument is the command.
  writeFileSync(script, `#!/bin/sh\nfor last; do :; done\ncd ${JSON.stringify(root)} || exit 1\nexec sh -c "$last"\n`)
  chmodSync(script, 0o755)
  return bin
}
