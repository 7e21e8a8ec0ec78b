import { describe, expect, it } from 'vitest'
import { isValidGitSshUrl, parseRepoList, repoLabel, repoShortName } from './gitRepos'

describe('isValidGitSshUrl', () => {
  it.each([
    ['git@github.example:team/app.git', true],
    ['  git@host:team/app.git  ', true],
    ['ssh://git@host.example/team/app.git', true],
    ['ssh://git@host.example:2222/team/app.git', true],
    ['https://host.example/team/app.git', false],
    ['git://host.example/team/app.git', false],
    ['file:///tmp/repo', false],
    ['/tmp/repo', false],
    ['git@host:team/my app.git', false],
    ['-oProxyCommand=x@y:z', false],
    ['ssh://host.example/team/app.git', false],
    ['git@host:', false],
    ['', false],
  ])('%j: %s', (text, valid) => expect(isValidGitSshUrl(text)).toBe(valid))
})

describe('display names', () => {
  it.each([
    ['git@host:team/app.git', 'team/app', 'app.git'],
    ['ssh://git@host.example:2222/team/app.git', 'team/app', 'app.git'],
    ['ssh://git@host.example/team/app.git.git', 'team/app.git', 'app.git.git'],
    ['git@host:/', 'git@host:/', 'git@host:/'],
  ])('%j is labelled %j and shortly %j', (address, label, short) => expect([repoLabel(address), repoShortName(address)]).toEqual([label, short]))
})

describe('parseRepoList', () => {
  it.each([
    ['["git@h:a.git", " git@h:a.git ", 3, "", "git@h:b.git"]', ['git@h:a.git', 'git@h:b.git']],
    ['', []],
    ['not json', []],
    ['{"a": 1}', []],
  ])('%j', (stored, list) => expect(parseRepoList(stored)).toEqual(list))
})
