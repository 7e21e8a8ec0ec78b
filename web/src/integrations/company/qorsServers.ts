/// The work system's servers: each alias names one, whose address follows a fixed host pattern.

/// The servers in their fixed order; the first also hosts the company login.
export const QORS_BOARD_ALIASES: readonly string[] = ['one', 'two', 'three', 'four', 'five']

/// The https base address of one server.
export function qorsServerBase(alias: string): string {
  return `https://qors-${alias}.lumora.example`
}

/// The company login endpoint of one server.
export function qorsLoginUrl(alias: string): string {
  return `${qorsServerBase(alias)}/api/v1/login/idCheck`
}

/// The company login: the first server's login endpoint.
export const QOR_LOGIN_URL = qorsLoginUrl(QORS_BOARD_ALIASES[0])
