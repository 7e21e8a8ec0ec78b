/// Connecting and disconnecting the Google account, checking that it answers, and choosing the
/// calendars whose events the home calendar and the Google features use.
import { CalendarDays, CircleCheck, Link2, Mail, Unlink } from 'lucide-react'
import { useEffect, useState } from 'react'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { parseGoogleCalendarPrefs, serializeGoogleCalendarPrefs } from '../../integrations/google/calendarModel'
import { listGmailMessages } from '../../integrations/google/gmailApi'
import { connectGoogle, disconnectGoogle, getGoogleConnection } from '../../integrations/google/googleAuth'
import { listGoogleCalendars, listTodayCalendarEvents, type GoogleCalendar } from '../../integrations/google/googleCalendarApi'
import { listGoogleTasks } from '../../integrations/google/googleTasksApi'

type Action = 'connect' | 'disconnect' | 'test' | null

const messageOr = (error: unknown, fallback: string) => (error instanceof Error ? error.message : fallback)

export function GoogleIntegrationSection({ onStatusChange }: { onStatusChange?(connected: boolean): void }) {
  const [loaded, setLoaded] = useState(false)
  const [connected, setConnected] = useState(false)
  const [email, setEmail] = useState('')
  const [action, setAction] = useState<Action>(null)
  const [error, setError] = useState('')
  const [testResult, setTestResult] = useState('')
  const [calendars, setCalendars] = useState<GoogleCalendar[] | null>(null)
  const [selected, setSelected] = useState<Set<string>>(new Set())
  const [calendarError, setCalendarError] = useState('')

  useEffect(() => {
    let alive = true
    void getGoogleConnection().then((connection) => {
      if (!alive) return
      setConnected(connection.connected)
      setEmail(connection.email)
      setLoaded(true)
      onStatusChange?.(connection.connected)
    })
    return () => {
      alive = false
    }
    // Read once per mount; the section does not watch the tokens.
  }, [])

  useEffect(() => {
    if (!connected) {
      setCalendars(null)
      return
    }
    let alive = true
    setCalendarError('')
    Promise.all([listGoogleCalendars(), getAppSettings()]).then(
      ([list, settings]) => {
        if (!alive) return
        const saved = parseGoogleCalendarPrefs(settings.google_calendars ?? '', email)
        const ids = saved ? saved.map((calendar) => calendar.id) : list.filter((calendar) => calendar.primary).map((calendar) => calendar.id)
        setCalendars(list)
        setSelected(new Set(ids))
      },
      (failure: unknown) => {
        if (!alive) return
        setCalendarError(messageOr(failure, '캘린더 목록을 불러오지 못했습니다.'))
        setCalendars([])
      },
    )
    return () => {
      alive = false
    }
  }, [connected, email])

  const toggle = (id: string) => {
    if (!calendars) return
    const next = new Set(selected)
    if (next.has(id)) next.delete(id)
    else next.add(id)
    setSelected(next)
    const chosen = calendars.filter((calendar) => next.has(calendar.id)).map(({ id, title, color }) => ({ id, title, color }))
    updateAppSettings({ google_calendars: serializeGoogleCalendarPrefs(email, chosen) }).catch(() =>
      setCalendarError('캘린더 선택 저장에 실패했습니다.'),
    )
  }

  const perform = async (which: Exclude<Action, null>, operation: () => Promise<void>, fallback: string) => {
    setAction(which)
    setError('')
    setTestResult('')
    try {
      await operation()
    } catch (failure) {
      setError(messageOr(failure, fallback))
    } finally {
      setAction(null)
    }
  }

  const connect = () =>
    perform(
      'connect',
      async () => {
        const account = await connectGoogle()
        setConnected(true)
        setEmail(account)
        onStatusChange?.(true)
      },
      '구글 계정 연결에 실패했습니다.',
    )

  const disconnect = () =>
    perform(
      'disconnect',
      async () => {
        await disconnectGoogle()
        await updateAppSettings({ google_calendars: '' })
        setConnected(false)
        setEmail('')
        setSelected(new Set())
        onStatusChange?.(false)
      },
      '연결 해제에 실패했습니다.',
    )

  const check = () =>
    perform(
      'test',
      async () => {
        const [events, mails, tasks] = await Promise.all([
          listTodayCalendarEvents(),
          listGmailMessages({ q: 'in:inbox is:unread', maxResults: 20 }),
          listGoogleTasks(),
        ])
        setTestResult(`오늘 일정 ${events.length}건 · 안 읽은 메일 ${mails.length}건 · 할 일 ${tasks.length}건`)
      },
      '연동 확인에 실패했습니다.',
    )

  if (!loaded) return null
  const running = action !== null
  return (
    <div className="google-integration">
      {connected ? (
        <>
          <div className="google-account-row">
            <CircleCheck size={15} className="google-account-ok" />
            <span className="google-account-email">{email || '연결됨 (이메일 확인 불가)'}</span>
          </div>
          <div className="google-scope-note">
            <Mail size={13} /> 메일 <CalendarDays size={13} /> 캘린더 <CircleCheck size={13} /> 할 일{' '}
            <span className="google-scope-rw">읽기·쓰기 권한으로 연결됨</span>
          </div>
          <div className="google-actions login-modal-actions">
            <button type="button" className="qor-room-btn" disabled={running} onClick={() => void check()}>
              {action === 'test' ? '확인 중…' : '연동 확인'}
            </button>
            <button type="button" className="qor-room-btn google-disconnect" disabled={running} onClick={() => void disconnect()}>
              <Unlink size={13} /> {action === 'disconnect' ? '해제 중…' : '연결 해제'}
            </button>
          </div>
          {testResult && <div className="google-test-result">{testResult}</div>}
          <div className="google-calendar-group">
            <div className="google-calendar-group-title">홈 화면에 표시할 캘린더</div>
            <div className="google-calendar-hint">체크한 캘린더의 일정이 홈 캘린더와 연동 기능에 사용됩니다.</div>
            {calendars === null ? (
              <div className="qor-integration-empty">캘린더 목록 불러오는 중…</div>
            ) : calendars.length === 0 ? (
              !calendarError && <div className="qor-integration-empty">캘린더가 없습니다.</div>
            ) : (
              <div className="google-calendar-list">
                {calendars.map((calendar) => (
                  <label key={calendar.id} className="google-calendar-row">
                    <input type="checkbox" checked={selected.has(calendar.id)} onChange={() => toggle(calendar.id)} />
                    <span className="google-calendar-dot" style={{ background: calendar.color || 'var(--accent-blue)' }} />
                    <span className="google-calendar-name">{calendar.title || calendar.id}</span>
                    {calendar.primary && <span className="google-calendar-primary">기본</span>}
                  </label>
                ))}
              </div>
            )}
            {calendarError && <div className="login-modal-error">{calendarError}</div>}
          </div>
        </>
      ) : (
        <>
          <div className="qor-integration-empty">
            구글 계정을 연결하면 메일·캘린더·할 일 정보를 앱에서 사용할 수 있습니다.
            <br />
            연결 버튼을 누르면 브라우저에서 구글 로그인이 열립니다.
          </div>
          <div className="google-actions login-modal-actions">
            <button type="button" className="qor-room-btn" disabled={running} onClick={() => void connect()}>
              <Link2 size={13} /> {action === 'connect' ? '브라우저에서 인증 진행 중…' : '구글 계정 연결'}
            </button>
          </div>
        </>
      )}
      {error && <div className="login-modal-error">{error}</div>}
    </div>
  )
}
