/// Stand-in for the mobile shell until it is built: it shows the folder list of the database.
import { useEffect, useState } from 'react'
import { api, type ProjectObject } from '../data/api'

function FolderList() {
  const [folders, setFolders] = useState<ProjectObject[] | null>(null)
  const [error, setError] = useState<string | null>(null)

  useEffect(() => {
    let live = true
    api.getProjects().then(
      ({ projects }) => live && setFolders(projects),
      (failure: unknown) => live && setError(String(failure)),
    )
    return () => {
      live = false
    }
  }, [])

  if (error !== null) return <p className="folder-list-error">폴더 목록을 불러오지 못했습니다: {error}</p>
  if (folders === null) return null
  if (folders.length === 0) return <p className="folder-list-empty">폴더가 없습니다</p>
  return (
    <ul className="folder-list" data-testid="folder-list">
      {folders.map((folder) => (
        <li key={folder.id}>{folder.name}</li>
      ))}
    </ul>
  )
}

/// FIXME: The mobile shell (`MobileApp`) takes this place once it is built. Like its splash screen, it
/// removes the static boot splash when it mounts.
export function MobilePlaceholder() {
  useEffect(() => {
    document.getElementById('boot-splash')?.remove()
  }, [])
  return (
    <main className="mobile-placeholder">
      <FolderList />
    </main>
  )
}
