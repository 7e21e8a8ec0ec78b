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
import { FolderListScreen } from './FolderListScreen'
import { HomeScreen } from './HomeScreen'
import { isResumeLaunch, markAppAlive } from './launchMarks'
import { resetFolderListScroll, resetNoteListScroll } from './listScroll'
import { LumoraLoginScreen } from './LumoraLoginScreen'
import { ManualScreen } from './ManualScreen'
import { NoteDetailScreen } from './NoteDetailScreen'
import { NoteListScreen } from './NoteListScreen'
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
  const [projects, reloadFolders] = useFolders(showError)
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
  const openFolder = (projectId: number) => {
    resetNoteListScroll(projectId, false)
    push({ name: 'notes', projectId })
  }
  const openLogin = () => push({ name: 'lumora-login' })
  // The folder tab opens afresh at the top; a list revealed by going back keeps its place.
  const selectTab = (screen: MobileScreen) => {
    if (screen.name === 'folders') resetFolderListScroll()
    replaceRoot(screen)
  }

  const render = (screen: MobileScreen) => {
    switch (screen.name) {
      case 'home':
        return <HomeScreen onOpenItem={openNote} />
      case 'chat':
        return <ChatScreen onOpenFolder={openFolder} onOpenItem={openItem} />
      case 'folders':
        return (
          <FolderListScreen
            projects={projects}
            folderColors={folderColors}
            onOpen={openFolder}
            onChanged={reloadFolders}
            onError={showError}
          />
        )
      case 'notes':
      case 'hidden-notes': {
        const hiddenOnly = screen.name === 'hidden-notes'
        return (
          <NoteListScreen
            key={`${screen.name}:${screen.projectId}`}
            project={projects.find((project) => project.id === screen.projectId)}
            accent={folderColors.get(screen.projectId)}
            projectId={screen.projectId}
            hiddenOnly={hiddenOnly}
            onBack={pop}
            onOpen={(itemId, fresh) => push({ name: 'note', projectId: screen.projectId, itemId, fresh: hiddenOnly ? undefined : fresh })}
            onOpenHidden={() => {
              resetNoteListScroll(screen.projectId, true)
              push({ name: 'hidden-notes', projectId: screen.projectId })
            }}
            onChanged={reloadFolders}
            onError={showError}
          />
        )
      }
      case 'note':
        return (
          <NoteDetailScreen
            key={screen.itemId}
            itemId={screen.itemId}
            accent={folderColors.get(screen.projectId)}
            fresh={screen.fresh === true}
            onBack={pop}
            onOpenItem={(itemId) => openNote(screen.projectId, itemId)}
            onError={showError}
          />
        )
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
      {stack.length === 1 && <TabBar active={top.name} onSelect={selectTab} />}
      {splashShown && <SplashScreen quick={quickSplash} onDone={() => setSplashShown(false)} />}
    </div>
  )
}
