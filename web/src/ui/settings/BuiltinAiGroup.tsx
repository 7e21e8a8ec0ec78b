/// The built-in AI group of the AI settings, on the desktop and the phone: on with the fetched key
/// bundle, or off with the way to switch it on.

const ACTIVE_LINE = ' · 서버에서 받은 키를 사용합니다'
const MODEL_NOTE = '모델·추론 정도는 아래 단순처리/에이전트 그룹에서 선택하세요. 직접 입력한 값이 있으면 그 값이 우선하며, 비활성화하면 받아 둔 키가 삭제됩니다 (로그아웃 시에도 비활성화)'

export interface BuiltinAiGroupProps {
  active: boolean
  activating: boolean
  /// The company login named beside "활성화됨", when known.
  loginId: string | null
  /// What the group says while it is off.
  offNote: string
  /// The phone runs the two notes of the switched-on group together.
  activeNotes: 'separate' | 'joined'
  /// Given, the switched-off group offers the company login instead of the switch.
  onSignIn?(): void
  onActivate(): void
  onDeactivate(): void
}

export function BuiltinAiGroup({ active, activating, loginId, offNote, activeNotes, onSignIn, onActivate, onDeactivate }: BuiltinAiGroupProps) {
  const activeLine = `활성화됨${loginId ? ` — ${loginId}` : ''}${ACTIVE_LINE}`
  return (
    <>
      <div className="task-settings-group-head">루모라 AI</div>
      {active ? (
        <>
          {activeNotes === 'joined' ? (
            <div className="task-settings-note">{`${activeLine}. ${MODEL_NOTE}`}</div>
          ) : (
            <>
              <div className="task-settings-note">{activeLine}</div>
              <div className="task-settings-note">{MODEL_NOTE}</div>
            </>
          )}
          <div className="task-settings-actions">
            <button type="button" className="task-settings-reset" title="받아 둔 키를 삭제하고 비활성화합니다" onClick={onDeactivate}>
              비활성화
            </button>
          </div>
        </>
      ) : (
        <>
          <div className="task-settings-note">{offNote}</div>
          <div className="task-settings-actions">
            {onSignIn ? (
              <button type="button" className="task-settings-save" onClick={onSignIn}>
                Lumora 로그인
              </button>
            ) : (
              <button type="button" className="task-settings-save" disabled={activating} onClick={onActivate}>
                {activating ? '활성화 중...' : '활성화'}
              </button>
            )}
          </div>
        </>
      )}
    </>
  )
}
