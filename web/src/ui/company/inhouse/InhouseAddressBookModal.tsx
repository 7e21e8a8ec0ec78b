/// The address book: a searchable table of colleagues to tick, over the request form.
import { useState, type PointerEvent } from 'react'
import { filterAddressBook, type AddressBookField } from '../../../integrations/company/inhouseRequestRules'
import type { InhouseEmployee } from '../../../integrations/company/inhouseRequests'
import { useModalKeys } from './useModalKeys'

export const SEARCH_FIELDS: readonly { value: AddressBookField; label: string }[] = [
  { value: 'all', label: '전체' },
  { value: 'name', label: '성명' },
  { value: 'dept', label: '부서명' },
  { value: 'jikchk', label: '직책' },
]

export interface InhouseAddressBookModalProps {
  title: string
  employees: readonly InhouseEmployee[]
  selected: readonly InhouseEmployee[]
  excludeSabuns: readonly string[]
  onConfirm(chosen: InhouseEmployee[]): void
  onClose(): void
}

export function InhouseAddressBookModal({ title, employees, selected, excludeSabuns, onConfirm, onClose }: InhouseAddressBookModalProps) {
  const [field, setField] = useState<AddressBookField>('all')
  const [query, setQuery] = useState('')
  const [chosen, setChosen] = useState(() => new Set(selected.map((employee) => employee.sabun)))
  const keys = useModalKeys<HTMLDivElement>(onClose)
  const listed = filterAddressBook(employees, field, query, excludeSabuns)
  const allListedChosen = listed.length > 0 && listed.every((employee) => chosen.has(employee.sabun))

  const toggle = (sabun: string) =>
    setChosen((now) => {
      const next = new Set(now)
      if (next.has(sabun)) next.delete(sabun)
      else next.add(sabun)
      return next
    })
  const toggleListed = () =>
    setChosen((now) => {
      const next = new Set(now)
      for (const employee of listed) {
        if (allListedChosen) next.delete(employee.sabun)
        else next.add(employee.sabun)
      }
      return next
    })
  const pressOutside = (event: PointerEvent) => {
    if (event.target === event.currentTarget) onClose()
  }

  return (
    <div className="task-modal-overlay" onPointerDown={pressOutside}>
      <div className="task-modal qor-req-modal qor-req-addressbook" role="dialog" aria-label={`주소록 — ${title}`} {...keys}>
        <div className="task-modal-header">
          <h3>주소록 — {title}</h3>
          <button type="button" className="task-modal-close" aria-label="닫기" onClick={onClose}>
            ✕
          </button>
        </div>
        <div className="qor-req-addressbook-search">
          <select aria-label="검색 항목" value={field} onChange={(event) => setField(event.target.value as AddressBookField)}>
            {SEARCH_FIELDS.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
          <input type="text" aria-label="검색어" value={query} placeholder="검색어를 입력해 주세요" onChange={(event) => setQuery(event.target.value)} />
          <span className="qor-req-count">
            인원 {listed.length}명 / 선택 {chosen.size}명
          </span>
        </div>
        <div className="qor-req-addressbook-table">
          <table className="report-table">
            <thead>
              <tr>
                <th>
                  <input type="checkbox" title="검색된 인원 전체 선택/해제" aria-label="검색된 인원 전체 선택/해제" checked={allListedChosen} onChange={toggleListed} />
                </th>
                <th>부서</th>
                <th>성명</th>
                <th>직위</th>
                <th>직책</th>
                <th>부재</th>
              </tr>
            </thead>
            <tbody>
              {listed.length === 0 && (
                <tr>
                  <td colSpan={6} className="qor-integration-empty">
                    검색 결과가 없습니다.
                  </td>
                </tr>
              )}
              {listed.map((employee) => (
                <tr key={employee.sabun} className={chosen.has(employee.sabun) ? 'selected' : undefined} onClick={() => toggle(employee.sabun)}>
                  <td>
                    <input
                      type="checkbox"
                      aria-label={`${employee.name} 선택`}
                      checked={chosen.has(employee.sabun)}
                      onClick={(event) => event.stopPropagation()}
                      onChange={() => toggle(employee.sabun)}
                    />
                  </td>
                  <td>{employee.deptNm}</td>
                  <td>{employee.name}</td>
                  <td>{employee.positionNm}</td>
                  <td>{employee.jikchkNm}</td>
                  <td>{employee.absence && <span className="qor-req-badge">{employee.absence}</span>}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        <div className="qor-req-actions">
          <button type="button" className="qor-room-btn" onClick={onClose}>
            취소
          </button>
          <button type="button" className="qor-room-btn qor-room-btn-primary" onClick={() => onConfirm(employees.filter((employee) => chosen.has(employee.sabun)))}>
            확인
          </button>
        </div>
      </div>
    </div>
  )
}
