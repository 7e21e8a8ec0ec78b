/// The phone frame of the whole program: a stack of full-screen screens with an edge swipe back,
/// five tabs, the launch splash, the system insets and keyboard, and the widget snapshots.
import { useCallback, useEffect, useRef, useState } from 'react'
import { api, type ProjectObject } from '../data/api'
import { errorText } from '../data/errorText'
import { IS_IOS } from '../data/runtime'
import { logoutQor, restoreQorLogin } from '../integrations/company/qorAccount'
import { purgeGoogleTokensOnMobile } from '../integrations/google/googleAuth'
import { assignFolderColors } from '../ui/folderColors'
import { onRemoteChange } from '../ui/onRemoteChange'
import { applyMdColors, applyTheme } from '../ui/theme/theme'
import { ChatScreen } from './ChatScreen'
import { HomeScreen } from './HomeScreen'
import { isResumeLaunch, markAppAlive } from './launchMarks'
import { LumoraLoginScreen } from './LumoraLoginScreen'
import { ManualScreen } from './ManualScreen'
import { PendingScreen } from './PendingScreen'
import { ScreenLayers } from './ScreenLayers'
import type { MobileScreen } from './screens'
import { SearchScreen } from './SearchScreen'
import { SettingsScreen } from './SettingsScreen'
import { SettingsSectionScreen } from './SettingsSectionScreen'
import { SplashScreen } from './SplashScreen'
import { TabBar } from './TabBar'
import { useKeyboardState } from './useKeyboardState'
import { useLaunchTab } from './useLaunchTab'
import { useSafeAreaInsets } from './useSafeAreaInsets'
import { useScreenStack } from './useScreenStack'
import { useSwipeBack } from './useSwipeBack'
import { initWidgetSnapshots } from './widgetSnapshots'

/// How long the error banner stays.
export const ERROR_BANNER_MS = 4000

function useErrorBanner(): [string | null, (error: unknown) => void] {
  const [message, setMessage] = useState<string | null>(null)
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null)
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), [])
  const report = useCallback((error: unknown) => {
    setMessage(errorText(error))
    if (timer.current) clearTimeout(timer.current)
    timer.current = setTimeout(() => setMessage(null), ERROR_BANNER_MS)
  }, [])
  return [message, report]
}

// Start-up work beside the screens; each part fails on its own without stopping the others.
function useMobileStartup(): void {
  useEffect(() => {
    const stopSnapshots = initWidgetSnapshots()
    purgeGoogleTokensOnMobile().catch(() => undefined)
    api.getAppSettings().then(applyTheme, () => applyMdColors({}))
    if (IS_IOS) document.documentElement.classList.add('ln-ios')
    return () => {
      stopSnapshots()
      document.documentElement.classList.remove('ln-ios')
    }
  }, [])
}

// Every visibility change and page hide refreshes the mark that makes the next launch a resume.
function useAliveMarks(): void {
  useEffect(() => {
    markAppAlive()
    const mark = () => markAppAlive()
    document.addEventListener('visibilitychange', mark)
    window.addEventListener('pagehide', mark)
    return () => {
      document.removeEventListener('visibilitychange', mark)
      window.removeEventListener('pagehide', mark)
    }
  }, [])
}

/// The company login id that the settings tab shows: the restored login at start, then the
/// screens' sign-in and logout.
function useLoginUser(showError: (error: unknown) => void) {
  const [loginUser, setLoginUser] = useState<string | null>(null)
  useEffect(() => {
    let mounted = true
    // A sign-in made while the restore still ran wins over it.
    restoreQorLogin().then((restored) => mounted && setLoginUser((now) => now ?? restored?.id ?? null), () => undefined)
    return () => {
      mounted = false
    }
  }, [])
  const logout = () => {
    setLoginUser(null)
    logoutQor().catch(showError)
  }
  return { loginUser, setLoginUser, logout }
}

function useFolders(onError: (error: unknown) => void): [ProjectObject[], () => void] {
  const [projects, setProjects] = useState<ProjectObject[]>([])
  const reload = useCallback(() => {
    api.getProjects().then(({ projects: list }) => setProjects(list), onError)
  }, [onError])
  useEffect(() => {
    reload()
    return onRemoteChange(reload)
  }, [reload])
  return [projects, reload]
}

export function MobileApp() {
  // Taken before this run's first alive mark is written.
  const [quickSplash] = useState(isResumeLaunch)
  const [splashShown, setSplashShown] = useState(true)
  const [error, showError] = useErrorBanner()
  const [projects] = useFolders(showError)
  const { loginUser, setLoginUser, logout } = useLoginUser(showError)
  const { stack, top, push, pop, replaceRoot } = useScreenStack({ name: 'home' })
  const swipe = useSwipeBack(stack.length > 1, pop, stack.length)
  useAliveMarks()
  useMobileStartup()
  useSafeAreaInsets()
  useKeyboardState()
  useLaunchTab(stack.length, replaceRoot)

  const folderColors = assignFolderColors(projects)
  const openNote = (projectId: number, itemId: number) => push({ name: 'note', projectId, itemId })
  const openItem = (item: { id: number; project_id: number }) => openNote(item.project_id, item.id)
  const openFolder = (projectId: number) => push({ name: 'notes', projectId })
  const openLogin = () => push({ name: 'lumora-login' })
  const folderName = (projectId: number) => projects.find((project) => project.id === projectId)?.name ?? '폴더'

  const render = (screen: MobileScreen) => {
    switch (screen.name) {
      case 'home':
        return <HomeScreen onOpenItem={openNote} />
      case 'chat':
        return <ChatScreen onOpenFolder={openFolder} onOpenItem={openItem} />
      case 'folders':
        // FIXME: The folder tree screen (`FolderListScreen`) takes this place once it is built.
        return (
          <PendingScreen title="폴더">
            <ul className="mobile-list">
              {projects.map((project) => (
                <li key={project.id}>
                  <button type="button" className="mobile-row" style={{ color: folderColors.get(project.id) }} onClick={() => openFolder(project.id)}>
                    {project.name}
                  </button>
                </li>
              ))}
            </ul>
          </PendingScreen>
        )
      case 'notes':
      case 'hidden-notes':
        // FIXME: The note list screen (`NoteListScreen`) takes this place once it is built.
        return <PendingScreen title={folderName(screen.projectId)} onBack={pop} />
      case 'note':
        // FIXME: The note detail screen (`NoteDetailScreen`) takes this place once it is built.
        return <PendingScreen title="메모" onBack={pop} />
      case 'search':
        return <SearchScreen folderColors={folderColors} onOpenItem={openItem} onOpenFolder={openFolder} onError={showError} />
      case 'settings':
        return (
          <SettingsScreen
            onOpen={(section) => push({ name: 'settings-section', section })}
            onOpenManual={() => push({ name: 'manual' })}
            loginUser={loginUser}
            onOpenLumoraLogin={openLogin}
            onLumoraLogout={logout}
          />
        )
      case 'settings-section':
        return (
          <SettingsSectionScreen section={screen.section} loginUser={loginUser} onOpenLumoraLogin={openLogin} onBack={pop} onError={showError} />
        )
      case 'lumora-login':
        return (
          <LumoraLoginScreen
            onBack={pop}
            onLoggedIn={(loginId) => {
              setLoginUser(loginId)
              pop()
            }}
          />
        )
      case 'manual':
        return <ManualScreen onBack={pop} />
    }
  }

  return (
    <div className="mobile-app">
      {error !== null && <div className="mobile-error">{error}</div>}
      <ScreenLayers stack={stack} swipe={swipe} render={render} />
      {stack.length === 1 && <TabBar active={top.name} onSelect={replaceRoot} />}
      {splashShown && <SplashScreen quick={quickSplash} onDone={() => setSplashShown(false)} />}
    </div>
  )
}
