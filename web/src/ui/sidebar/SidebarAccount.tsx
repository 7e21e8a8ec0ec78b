import { LogOut, User } from 'lucide-react'

/// The company account as the sidebar shows it inside the office network.
export interface SidebarAccountState {
  /// The signed-in login id, or null when signed out.
  loginId: string | null
  openLogin(): void
  logout(): void
  openIntegration(): void
}

/// The company-account area at the foot of the sidebar.
export function SidebarAccount({ account }: { account: SidebarAccountState }) {
  if (account.loginId === null) {
    return (
      <div className="task-sidebar-account">
        <span className="task-sidebar-account-hint">로그인을 하세요</span>
        <button type="button" className="task-sidebar-login" onClick={account.openLogin}>
          로그인
        </button>
      </div>
    )
  }
  return (
    <div className="task-sidebar-account clickable" title="루모라 통합기능 열기" onClick={account.openIntegration}>
      <User size={14} aria-hidden="true" />
      <span className="task-sidebar-account-name">{account.loginId}</span>
      <button
        type="button"
        className="task-sidebar-login"
        title="로그아웃"
        aria-label="로그아웃"
        onClick={(event) => {
          event.stopPropagation()
          account.logout()
        }}
      >
        <LogOut size={14} />
      </button>
    </div>
  )
}
