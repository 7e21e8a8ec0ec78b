/// Chosen employees as chips, and a search field listing matches to add.
import { X } from 'lucide-react'
import { useState } from 'react'
import { filterEmployees } from '../../../integrations/company/inhouseRequestRules'
import type { InhouseEmployee } from '../../../integrations/company/inhouseRequests'

const MAX_MATCHES = 8

export interface EmployeePickerProps {
  employees: readonly InhouseEmployee[]
  value: readonly InhouseEmployee[]
  onChange(value: InhouseEmployee[]): void
  excludeSabuns: readonly string[]
  disabled?: boolean
  label?: string
}

export function EmployeePicker({ employees, value, onChange, excludeSabuns, disabled, label }: EmployeePickerProps) {
  const [query, setQuery] = useState('')
  const [focused, setFocused] = useState(false)
  const chosen = new Set(value.map((employee) => employee.sabun))
  const matches = query.trim()
    ? filterEmployees(employees, query)
        .filter((employee) => !chosen.has(employee.sabun) && !excludeSabuns.includes(employee.sabun))
        .slice(0, MAX_MATCHES)
    : null
  const add = (employee: InhouseEmployee) => {
    onChange([...value, employee])
    setQuery('')
  }
  return (
    <div className="qor-req-picker">
      {value.map((employee) => (
        <span key={employee.sabun} className="qor-req-chip">
          {employee.name}
          <button type="button" aria-label={`${employee.name} 빼기`} disabled={disabled} onClick={() => onChange(value.filter((other) => other !== employee))}>
            <X size={11} aria-hidden="true" />
          </button>
        </span>
      ))}
      <div className="qor-req-picker-search">
        <input
          type="text"
          aria-label={label}
          value={query}
          disabled={disabled}
          placeholder="이름 또는 사번으로 검색"
          onChange={(event) => setQuery(event.target.value)}
          onFocus={() => setFocused(true)}
          onBlur={() => setFocused(false)}
        />
        {focused && matches && (
          <ul className="qor-req-picker-list" role="listbox">
            {matches.length === 0 && <li className="qor-req-picker-empty">검색 결과가 없습니다.</li>}
            {matches.map((employee) => (
              // A press keeps the focus in the field, so the list stays open for the next pick.
              <li key={employee.sabun} role="option" aria-selected={false} onMouseDown={(event) => event.preventDefault()} onClick={() => add(employee)}>
                <span className="qor-req-picker-name">{employee.name}</span>
                <span className="qor-req-picker-sub">{employee.deptNm ? `${employee.deptNm} · ${employee.sabun}` : employee.sabun}</span>
              </li>
            ))}
          </ul>
        )}
      </div>
    </div>
  )
}
