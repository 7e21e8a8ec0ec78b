/// The form for a new request: kind, category, title, body, receivers and invitees (picker or
/// address book), wished date, urgency, notifications and attachments.
import { CalendarDays, Paperclip, X } from 'lucide-react'
import { useRef, useState, type PointerEvent } from 'react'
import { toDateString } from '../../../integrations/company/historyDates'
import {
  buildRequestForm,
  collapseItPrefix,
  stripItPrefix,
  withItPrefix,
  type RequestFormInput,
  type RequestType,
} from '../../../integrations/company/inhouseRequestRules'
import { createInhouseRequest, type InhouseEmployee } from '../../../integrations/company/inhouseRequests'
import { MiniDatePicker } from '../../todoPanel/MiniDatePicker'
import { EmployeePicker } from './EmployeePicker'
import { FancyRadio, NotifyCheck, sizeLabel } from './inhouseControls'
import { InhouseAddressBookModal } from './InhouseAddressBookModal'
import { useModalKeys } from './useModalKeys'

export interface InhouseRequestFormModalProps {
  employees: readonly InhouseEmployee[]
  mySabun: string
  onClose(): void
  /// Called with the success notice once the request is registered.
  onDone(notice: string): void
}

const CATEGORIES: readonly { value: RequestType; label: string }[] = [
  { value: 'etc', label: '기타' },
  { value: 'insu', label: '4대보험' },
  { value: 'rnd', label: '전산요청' },
]

type Notify = RequestFormInput['notify']
type BookFor = 'receivers' | 'invitees' | null

const sabunsOf = (employees: readonly InhouseEmployee[]) => employees.map((employee) => employee.sabun)
const sameFile = (a: File, b: File) => a.name === b.name && a.size === b.size

export function InhouseRequestFormModal({ employees, mySabun, onClose, onDone }: InhouseRequestFormModalProps) {
  const [reqFlag, setReqFlag] = useState<'1' | '2'>('2')
  const [reqType, setReqType] = useState<RequestType>('etc')
  const [title, setTitle] = useState('')
  const [content, setContent] = useState('')
  const [receivers, setReceivers] = useState<InhouseEmployee[]>([])
  const [invitees, setInvitees] = useState<InhouseEmployee[]>([])
  const [hopeDate, setHopeDate] = useState('')
  const [pickingDate, setPickingDate] = useState(false)
  const [emergency, setEmergency] = useState(false)
  const [notify, setNotify] = useState<Notify>({ mailReceiver: true, mailInvitee: true, smsReceiver: true, smsInvitee: true })
  const [files, setFiles] = useState<File[]>([])
  const [book, setBook] = useState<BookFor>(null)
  const [sending, setSending] = useState(false)
  const [error, setError] = useState('')
  const fileInput = useRef<HTMLInputElement>(null)
  const keys = useModalKeys<HTMLDivElement>(onClose)
  const today = toDateString(new Date())

  const changeType = (next: RequestType) => {
    if (next === 'rnd' && reqType !== 'rnd') setTitle(withItPrefix(title))
    if (next !== 'rnd' && reqType === 'rnd') setTitle(stripItPrefix(title))
    setReqType(next)
  }
  const changeFlag = (next: '1' | '2') => {
    setReqFlag(next)
    if (next === '1') setPickingDate(false)
  }
  const addFiles = (chosen: FileList | null) => {
    const added = [...(chosen ?? [])]
    setFiles((now) => added.reduce((list, file) => (list.some((kept) => sameFile(kept, file)) ? list : [...list, file]), now))
    // Emptied so that choosing the same file again still reports a change.
    if (fileInput.current) fileInput.current.value = ''
  }
  const setNotifyFlag = (flag: keyof Notify) => (checked: boolean) => setNotify((now) => ({ ...now, [flag]: checked }))

  const submit = async () => {
    const built = buildRequestForm({
      reqFlag,
      reqType,
      title,
      content,
      receivers: sabunsOf(receivers),
      invitees: sabunsOf(invitees),
      hopeDate,
      emergency,
      notify,
      today,
    })
    if ('error' in built) {
      setError(built.error)
      return
    }
    const count = receivers.length
    if (count >= 2 && !window.confirm(`요청받은 사람이 ${count}명이라 같은 내용의 요청이 ${count}건 등록됩니다. 계속할까요?`)) return
    setSending(true)
    setError('')
    try {
      const { mailFailed } = await createInhouseRequest(built.fields, files)
      const notice = count >= 2 ? `요청 ${count}건이 등록되었습니다.` : '요청이 등록되었습니다.'
      onDone(mailFailed ? `${notice} 다만 메일 발송에 실패했습니다 (사내요청 서버 오류).` : notice)
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure))
      setSending(false)
    }
  }

  const pressOutside = (event: PointerEvent) => {
    if (event.target === event.currentTarget) onClose()
  }
  const receiverExcluded = [...sabunsOf(invitees), mySabun]
  const inviteeExcluded = sabunsOf(receivers)

  return (
    <div className="task-modal-overlay" onPointerDown={pressOutside}>
      <div className="task-modal qor-req-modal qor-req-form" role="dialog" aria-label="사내요청 등록" {...keys}>
        <div className="task-modal-header">
          <h3>사내요청 등록</h3>
          <button type="button" className="task-modal-close" aria-label="닫기" onClick={onClose}>
            ✕
          </button>
        </div>
        <div className="qor-req-form-rows">
          <div className="qor-req-form-label">종류</div>
          <div className="qor-req-form-field">
            <FancyRadio label="처리요청" checked={reqFlag === '2'} disabled={sending} onSelect={() => changeFlag('2')} />
            <FancyRadio label="일반요청" checked={reqFlag === '1'} disabled={sending} onSelect={() => changeFlag('1')} />
            <span className="qor-req-hint">{reqFlag === '2' ? '진행 단계를 거치는 요청' : '확인만 하면 되는 요청'}</span>
          </div>
          <div className="qor-req-form-label">분류</div>
          <div className="qor-req-form-field">
            {CATEGORIES.map((category) => (
              <FancyRadio
                key={category.value}
                label={category.label}
                checked={reqType === category.value}
                disabled={sending}
                onSelect={() => changeType(category.value)}
              />
            ))}
            {reqType === 'insu' && <span className="qor-req-hint">제목 앞에 [4대보험]이 붙습니다</span>}
          </div>
          <div className="qor-req-form-label">제목</div>
          <div className="qor-req-form-field">
            <input
              type="text"
              aria-label="제목"
              value={title}
              disabled={sending}
              placeholder="요청 제목"
              onChange={(event) => setTitle(collapseItPrefix(event.target.value))}
            />
          </div>
          <div className="qor-req-form-label">내용</div>
          <div className="qor-req-form-field">
            <textarea rows={6} aria-label="내용" value={content} disabled={sending} placeholder="요청 내용" onChange={(event) => setContent(event.target.value)} />
          </div>
          <div className="qor-req-form-label">요청받을 사람</div>
          <div className="qor-req-form-field">
            <EmployeePicker
              label="요청받을 사람 검색"
              employees={employees}
              value={receivers}
              onChange={setReceivers}
              excludeSabuns={receiverExcluded}
              disabled={sending}
            />
            <button type="button" className="qor-room-btn" disabled={sending} onClick={() => setBook('receivers')}>
              주소록
            </button>
          </div>
          {reqFlag === '2' && (
            <>
              <div className="qor-req-form-label">희망완료일</div>
              <div className="qor-req-form-field qor-req-date-field">
                <button type="button" className="qor-room-btn" disabled={sending} onClick={() => setPickingDate((open) => !open)}>
                  <CalendarDays size={12} aria-hidden="true" /> {hopeDate || '날짜 선택'}
                </button>
                {pickingDate && (
                  <MiniDatePicker
                    value={hopeDate}
                    min={today}
                    onSelect={(date) => {
                      setHopeDate(date)
                      setPickingDate(false)
                    }}
                  />
                )}
              </div>
            </>
          )}
          <div className="qor-req-form-label">초대받을 사람</div>
          <div className="qor-req-form-field">
            <EmployeePicker label="초대받을 사람 검색" employees={employees} value={invitees} onChange={setInvitees} excludeSabuns={inviteeExcluded} disabled={sending} />
            <button type="button" className="qor-room-btn" disabled={sending} onClick={() => setBook('invitees')}>
              주소록
            </button>
            <span className="qor-req-hint">참조로 함께 열람 (선택)</span>
          </div>
          <div className="qor-req-form-label">긴급</div>
          <div className="qor-req-form-field">
            <NotifyCheck label="긴급 요청으로 표시" checked={emergency} disabled={sending} onChange={setEmergency} />
          </div>
          <div className="qor-req-form-label">알림톡 발송</div>
          <div className="qor-req-form-field">
            <NotifyCheck label="요청받을 사람" checked={notify.smsReceiver} disabled={sending} onChange={setNotifyFlag('smsReceiver')} />
            <NotifyCheck label="초대받을 사람" checked={notify.smsInvitee} disabled={sending} onChange={setNotifyFlag('smsInvitee')} />
          </div>
          <div className="qor-req-form-label">메일 발송</div>
          <div className="qor-req-form-field">
            <NotifyCheck label="요청받을 사람" checked={notify.mailReceiver} disabled={sending} onChange={setNotifyFlag('mailReceiver')} />
            <NotifyCheck label="초대받을 사람" checked={notify.mailInvitee} disabled={sending} onChange={setNotifyFlag('mailInvitee')} />
            <span className="qor-req-hint">등록 직후 사내요청 서버가 보냅니다</span>
          </div>
          <div className="qor-req-form-label">첨부파일</div>
          <div className="qor-req-form-field">
            <input ref={fileInput} type="file" multiple hidden aria-label="첨부파일" disabled={sending} onChange={(event) => addFiles(event.target.files)} />
            <button type="button" className="qor-room-btn" disabled={sending} onClick={() => fileInput.current?.click()}>
              <Paperclip size={12} aria-hidden="true" /> 파일 선택
            </button>
            {files.map((file) => (
              <span key={`${file.name}\u0000${file.size}`} className="qor-req-chip">
                {file.name} {sizeLabel(file.size)}
                <button type="button" aria-label={`${file.name} 빼기`} disabled={sending} onClick={() => setFiles((now) => now.filter((kept) => kept !== file))}>
                  <X size={11} aria-hidden="true" />
                </button>
              </span>
            ))}
          </div>
        </div>
        {error && <div className="qor-req-error">{error}</div>}
        <div className="qor-req-actions">
          <button type="button" className="qor-room-btn qor-room-btn-primary" disabled={sending} onClick={() => void submit()}>
            등록하기
          </button>
        </div>
        {book && (
          <InhouseAddressBookModal
            title={book === 'receivers' ? '요청받을 사람' : '초대받을 사람'}
            employees={employees}
            selected={book === 'receivers' ? receivers : invitees}
            excludeSabuns={book === 'receivers' ? receiverExcluded : inviteeExcluded}
            onConfirm={(chosen) => {
              if (book === 'receivers') setReceivers(chosen)
              else setInvitees(chosen)
              setBook(null)
            }}
            onClose={() => setBook(null)}
          />
        )}
      </div>
    </div>
  )
}
