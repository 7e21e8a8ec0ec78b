import { describe, expect, it } from 'vitest'
import { isLocalNetworkAddress, normalizeFetchUrl } from './fetchAddress'

describe('normalizeFetchUrl', () => {
  it.each([
    ['news.example.com/a?b=1', 'https://news.example.com/a?b=1'],
    ['  http://news.example.com  ', 'https://news.example.com/'],
    ['HTTPS://News.Example.com/A', 'https://news.example.com/A'],
    ['http://localhost:3000/x', 'http://localhost:3000/x'],
    ['http://127.0.0.1:8080/', 'http://127.0.0.1:8080/'],
    // A host with a port and no scheme is no scheme.
    ['localhost:3000/x', 'https://localhost:3000/x'],
    ['example.com:8080/x', 'https://example.com:8080/x'],
    ['intranet', null],
    ['https://intranet/wiki', null],
    ['file:///etc/passwd', null],
    ['ftp://files.example.com/a', null],
    ['javascript:alert(1)', null],
    ['', null],
    ['https://exa mple.com', null],
  ])('%s', (text, expected) => expect(normalizeFetchUrl(text)).toBe(expected))
})

describe('isLocalNetworkAddress', () => {
  it.each([
    ['http://localhost:3000/', true],
    ['http://app.localhost/', true],
    ['http://127.0.0.1/', true],
    ['http://127.8.9.10/', true],
    ['http://0x7f.1/', true],
    ['http://2130706433/', true],
    ['http://0.0.0.0/', true],
    ['http://10.1.2.3/', true],
    ['http://172.16.0.1/', true],
    ['http://172.31.255.255/', true],
    ['http://192.168.0.10/', true],
    ['http://169.254.169.254/latest/meta-data', true],
    ['http://100.64.0.1/', true],
    ['http://[::1]/', true],
    ['http://[::ffff:127.0.0.1]/', true],
    ['http://[fd12::1]/', true],
    ['http://[fe80::1]/', true],
    ['http://printer.local/', true],
    ['http://router/', true],
    ['https://172.32.0.1/', false],
    ['https://8.8.8.8/', false],
    ['https://[2001:db8::1]/', false],
    ['https://news.example.com/', false],
    ['https://localhost.example.com/', false],
  ])('%s', (address, local) => expect(isLocalNetworkAddress(address)).toBe(local))
})
