/// A folder's cards on the phone, newest first, or its hidden cards; the header adds cards and opens
/// the folder's menu (rename, hidden cards, delete).
import { EyeOff, FileText, ListTodo, MoreVertical, Pencil, Plus, Trash2 } from 'lucide-react'
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react'
import { api, type ItemObject, type ProjectObject } from '../data/api'
import { onRemoteChange } from '../ui/onRemoteChange'
import { countsQuestion } from '../ui/sidebar/folderDeletion'
import { accentStyle } from './accentStyle'
import { readNoteListScroll, saveNoteListScroll } from './listScroll'
import { MobileHeader } from './MobileHeader'
import { itemColorAt, sortItemsForList } from './noteListOrder'
import { NoteRow } from './NoteRow'

export interface NoteListScreenProps {
  project: ProjectObject | undefined
  accent: string | undefined
  projectId: number
  hiddenOnly: boolean
  onBack(): void
  onOpen(itemId: number, fresh: boolean): void
  onOpenHidden(): void
  onChanged(): void
  onError(error: unknown): void
}

function RenameRow({ name, onSave }: { name: string; onSave(name: string | null): void }) {
  const [text, setText] = useState(name)
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.nativeEvent.isComposing) return
    if (event.key === 'Enter') onSave(text)
    else if (event.key === 'Escape') onSave(null)
  }
  return (
    <div className="mobile-inline-add">
      <input autoFocus value={text} placeholder="폴더 이름" onChange={(event) => setText(event.target.value)} onKeyDown={onKeyDown} />
      <button type="button" disabled={!text.trim()} onClick={() => onSave(text)}>
        저장
      </button>
    </div>
  )
}

/// The add-card icon: a plus with a small mark of the kind.
function AddIcon({ kind }: { kind: 'todo' | 'memo' }) {
  const Mark = kind === 'todo' ? ListTodo : FileText
  return (
    <span className="mobile-add-icon">
      <Plus size={18} />
      <Mark size={11} />
    </span>
  )
}

export function NoteListScreen(props: NoteListScreenProps) {
  const { project, accent, projectId, hiddenOnly, onBack, onOpen, onOpenHidden, onChanged, onError } = props
  const [items, setItems] = useState<ItemObject[] | null>(null)
  const [menuOpen, setMenuOpen] = useState(false)
  const [renaming, setRenaming] = useState(false)
  const listRef = useRef<HTMLUListElement>(null)
  const restored = useRef(false)
  const latest = useRef(props)
  latest.current = props

  const load = useCallback(() => {
    let live = true
    api.getProjectItems(projectId).then(
      ({ items: list }) => live && setItems(sortItemsForList(list)),
      (error) => live && latest.current.onError(error),
    )
    return () => {
      live = false
    }
  }, [projectId])
  useEffect(() => {
    let stopLoad = load()
    const stopListening = onRemoteChange(() => {
      stopLoad()
      stopLoad = load()
    })
    return () => {
      stopLoad()
      stopListening()
    }
  }, [load])

  const shown = (items ?? []).filter((item) => item.hidden === hiddenOnly)
  useLayoutEffect(() => {
    if (restored.current || shown.length === 0) return
    restored.current = true
    const offset = readNoteListScroll(projectId, hiddenOnly)
    if (offset !== undefined && listRef.current) listRef.current.scrollTop = offset
  })

  const name = project?.name
  const title = hiddenOnly ? (name ? `'${name}' 폴더의 숨긴 메모` : '숨긴 메모') : (name ?? '폴더')

  const add = async (kind: 'todo' | 'memo') => {
    try {
      const created = await api.createProjectItem(projectId, { kind, title: '', content: '' })
      onOpen(created.id, true)
    } catch (error) {
      onError(error)
    }
  }

  const rename = async (next: string | null) => {
    setRenaming(false)
    const trimmed = next?.trim()
    if (!trimmed || trimmed === name) return
    try {
      await api.updateProject(projectId, { name: trimmed })
      onChanged()
    } catch (error) {
      onError(error)
    }
  }

  const remove = async () => {
    setMenuOpen(false)
    if (!window.confirm(`'${name ?? '이 폴더'}' 폴더와 안의 메모가 모두 삭제됩니다. 계속할까요?`)) return
    try {
      const second = countsQuestion(await api.countProjectItemsDeep(projectId))
      if (second !== null && !window.confirm(second)) return
      await api.deleteProject(projectId)
      onChanged()
      onBack()
    } catch (error) {
      onError(error)
    }
  }

  const actions = !hiddenOnly && (
    <>
      <button type="button" title="할일 추가" aria-label="할일 추가" onClick={() => void add('todo')}>
        <AddIcon kind="todo" />
      </button>
      <button type="button" title="메모 추가" aria-label="메모 추가" onClick={() => void add('memo')}>
        <AddIcon kind="memo" />
      </button>
      <button type="button" title="폴더 관리" aria-label="폴더 관리" onClick={() => setMenuOpen(!menuOpen)}>
        <MoreVertical size={20} />
      </button>
    </>
  )

  return (
    <div className="mobile-screen" style={accentStyle(accent)}>
      <MobileHeader title={title} titleColor={accent} accent onBack={onBack} actions={actions || undefined} />
      {menuOpen && (
        <>
          <div className="mobile-menu-backdrop" onClick={() => setMenuOpen(false)} />
          <div className="mobile-header-menu" role="menu">
            <button
              type="button"
              role="menuitem"
              onClick={() => {
                setMenuOpen(false)
                setRenaming(true)
              }}
            >
              <Pencil size={16} /> 이름 수정
            </button>
            <button
              type="button"
              role="menuitem"
              onClick={() => {
                setMenuOpen(false)
                onOpenHidden()
              }}
            >
              <EyeOff size={16} /> 숨긴 메모
            </button>
            <button type="button" role="menuitem" className="mobile-danger" onClick={() => void remove()}>
              <Trash2 size={16} /> 폴더 삭제
            </button>
          </div>
        </>
      )}
      {renaming && <RenameRow name={name ?? ''} onSave={(next) => void rename(next)} />}
      <ul ref={listRef} className="mobile-list mobile-note-list" onScroll={(event) => saveNoteListScroll(projectId, hiddenOnly, event.currentTarget.scrollTop)}>
        {items !== null && shown.length === 0 && <li className="mobile-empty">{hiddenOnly ? '숨긴 메모가 없습니다' : '항목이 없습니다'}</li>}
        {shown.map((item, index) => (
          <NoteRow key={item.id} item={item} color={itemColorAt(index)} onOpen={() => onOpen(item.id, false)} />
        ))}
      </ul>
    </div>
  )
}
